// Records that collect keeps in the cache folder from one run to the next,
// by key: those an earlier run left, as loaded, and those this run makes,
// which are saved over them.
#ifndef KESTRIX_COLLECT_KEPT_RECORDS_H_
#define KESTRIX_COLLECT_KEPT_RECORDS_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace kestrix {

template <class Value>
class KeptRecords {
 public:
  using Loaded = std::map<std::string, Value, std::less<>>;

  // Starts again from the records an earlier run left; nothing is changed.
  void SetLoaded(Loaded loaded) {
    loaded_ = std::move(loaded);
    changed_ = false;
  }

  // The record an earlier run left under key; none when it left none. Any
  // thread may ask while none records.
  const Value* Find(std::string_view key) const {
    const auto found = loaded_.find(key);
    return found == loaded_.end() ? nullptr : &found->second;
  }
  bool NoneLoaded() const { return loaded_.empty(); }

  // Keeps value under key for the next run; one the same as the record
  // loaded for key is already kept. May raise std::bad_alloc.
  void Record(std::string key, Value value) {
    if (const Value* loaded = Find(key); loaded != nullptr && *loaded == value) {
      recorded_.erase(key);
      return;
    }
    changed_ = true;
    recorded_.insert_or_assign(std::move(key), std::move(value));
  }

  // Whether this run recorded something that the records loaded did not
  // hold as it is: else those in the cache stand as they are, and keep the
  // time they were written, which the trust in them rests on.
  bool Changed() const { return changed_; }

  // The records to save, in key order: this run's, and those of earlier
  // runs for the keys this run did not record.
  std::map<std::string_view, const Value*> All() const {
    std::map<std::string_view, const Value*> all;
    for (const auto& [key, value] : loaded_) all.emplace(key, &value);
    for (const auto& [key, value] : recorded_) all.insert_or_assign(key, &value);
    return all;
  }

 private:
  // Left by earlier runs and trusted: changed before they were written.
  Loaded loaded_;
  std::map<std::string, Value, std::less<>> recorded_;
  bool changed_ = false;
};

}  // namespace kestrix

#endif  // KESTRIX_COLLECT_KEPT_RECORDS_H_
