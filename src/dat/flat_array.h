// An array of fixed-size records that a DAT either owns (built as it is
// parsed) or borrows from bytes it keeps alive (a cache entry read whole),
// so that a DAT read back is used where it lies, never rebuilt.
#ifndef KESTRIX_DAT_FLAT_ARRAY_H_
#define KESTRIX_DAT_FLAT_ARRAY_H_

#include <span>
#include <type_traits>
#include <vector>

namespace kestrix {

template <typename T>
class FlatArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  std::span<const T> Items() const { return borrowed_ ? view_ : std::span<const T>(owned_); }
  std::size_t size() const { return borrowed_ ? view_.size() : owned_.size(); }

  // The records to change: borrowed ones are copied first.
  std::vector<T>& Owned() {
    if (borrowed_) {
      owned_.assign(view_.begin(), view_.end());
      view_ = {};
      borrowed_ = false;
    }
    return owned_;
  }

  // items must outlive this array and every copy of it.
  void Borrow(std::span<const T> items) {
    owned_ = {};
    view_ = items;
    borrowed_ = true;
  }

 private:
  std::vector<T> owned_;
  std::span<const T> view_;
  bool borrowed_ = false;
};

}  // namespace kestrix

#endif  // KESTRIX_DAT_FLAT_ARRAY_H_
