// Why the Extract command could not create an output file, for the status
// line. The extract walk tells only that it could not; this looks at the
// path afterwards, the way the file record's creation does, without
// creating or changing anything.
#ifndef KESTRIX_APP_OUTPUT_REFUSAL_H_
#define KESTRIX_APP_OUTPUT_REFUSAL_H_

#include <string>

namespace kestrix::app {

// The I/O error code that explains the refusal of output_path, or 0 when
// nothing there explains it (the cause has gone since). pack_path is the
// pack the rows were copied from, which is never overwritten.
int OutputRefusalCode(const std::string& output_path, const std::string& pack_path);

// Why the file at path does not open for reading: its I/O error code, or 0
// when it opens now.
int ReadRefusalCode(const std::string& path);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_OUTPUT_REFUSAL_H_
