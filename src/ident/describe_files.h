// Describes single iNES files, many at once: what the command line's
// info --image prints.
#ifndef KESTRIX_IDENT_DESCRIBE_FILES_H_
#define KESTRIX_IDENT_DESCRIBE_FILES_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ident/image_description.h"

namespace kestrix {

// Called once per path, in the order given, with what DescribeImageFile
// made of it.
using FileVisitor = std::function<void(std::size_t index, Result<FileDescription>& file)>;

// Describes each file (DescribeImageFile) on a few threads, one a core, and
// hands each outcome to visit in the order of paths, on the calling thread.
// A failure in one file is its outcome and the others go on; what visit
// raises ends the walk and goes on to the caller.
void DescribeImageFiles(const std::vector<std::string>& paths, const DescribeOptions& options,
                        const FileVisitor& visit);

// A loose file on disk found by a walk, and how it is read.
struct LooseFileToDescribe {
  std::string path;
  LooseFile how = LooseFile::kByName;
};

// The same for files found: each described as DescribeBoundImageFile
// describes it, on a few threads, and handed to visit in the order of files.
void DescribeLooseFiles(const std::vector<LooseFileToDescribe>& files,
                        const DescribeOptions& options, const FileVisitor& visit);

}  // namespace kestrix

#endif  // KESTRIX_IDENT_DESCRIBE_FILES_H_
