// The date that DATs written by Kestrix carry as their version.
#ifndef KESTRIX_COLLECTION_DAT_DATE_H_
#define KESTRIX_COLLECTION_DAT_DATE_H_

#include <string>

namespace kestrix {

// Today in local time: "2024-05-31".
std::string DatDateToday();

}  // namespace kestrix

#endif  // KESTRIX_COLLECTION_DAT_DATE_H_
