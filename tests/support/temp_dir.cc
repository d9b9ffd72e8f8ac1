/*
 * Creates a uniquely named scratch folder and deletes it on destruction.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace kestrix::testing {

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so pattern must be writable and holds the real path
  // afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrix-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Taking an error code keeps these calls from throwing out of the destructor.
  std::error_code ignored;
  // Tests may leave read-only files and folders behind.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(const std::string& name) const { return (path_ / name).string(); }

}  // namespace kestrix::testing
