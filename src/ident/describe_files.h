// Describes single iNES files, many at once: what the command line's
// info --image prints.
#ifndef KESTRIX_IDENT_DESCRIBE_FILES_H_
#define KESTRIX_IDENT_DESCRIBE_FILES_H_

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ident/image_description.h"
#include "ident/image_file_check.h"

namespace kestrix {

// What became of one file: the check (CheckImageFile) and, for an image,
// its description; or the error that ended either.
struct FileDescription {
  ImageFileCheck check;
  std::optional<ImageDescription> description;  // set for an image described
  std::exception_ptr failure;                   // set when an error ended it
};

// Called once per path, in the order given.
using FileVisitor = std::function<void(std::size_t index, FileDescription& file)>;

// Checks each file and describes those that are images, on a few threads
// (one a core), and hands each outcome to visit in the order of paths, on
// the calling thread. An error in one file is its outcome, and the others
// go on; an error raised by visit ends the walk.
void DescribeImageFiles(const std::vector<std::string>& paths, const DescribeOptions& options,
                        const FileVisitor& visit);

}  // namespace kestrix

#endif  // KESTRIX_IDENT_DESCRIBE_FILES_H_
