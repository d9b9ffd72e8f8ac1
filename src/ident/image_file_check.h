// Whether a single file is an iNES image at all, before its title or facts
// are read: the readers themselves trust what they are given.
#ifndef KESTRIX_IDENT_IMAGE_FILE_CHECK_H_
#define KESTRIX_IDENT_IMAGE_FILE_CHECK_H_

#include <string>

namespace kestrix {

enum class ImageFileStatus {
  kImage,        // the file starts with the image signature
  kNoSignature,  // it does not (or is shorter than a signature)
  kCannotOpen,   // it did not open for reading
};

struct ImageFileCheck {
  ImageFileStatus status = ImageFileStatus::kImage;
  int io_code = 0;  // why the file did not open
};

// Opens the file at path for reading and looks at its first four bytes. A
// read that fails raises its EInOutError; the file is closed on every way
// out.
ImageFileCheck CheckImageFile(const std::string& path);

}  // namespace kestrix

#endif  // KESTRIX_IDENT_IMAGE_FILE_CHECK_H_
