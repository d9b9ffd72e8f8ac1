#include "extract/check_summary.h"

namespace kestrix {

std::string CheckSummary(const ExtractReport& report) {
  std::string text = "Verified " + std::to_string(report.verified) + " of " +
                     std::to_string(report.written) + (report.written == 1 ? " file" : " files") +
                     " against the DATs";
  if (report.in_no_dat > 0) {
    text += "; " + std::to_string(report.in_no_dat) +
            (report.in_no_dat == 1 ? " row is in no DAT" : " rows are in no DAT");
  }
  if (report.mismatched > 0) {
    text += "; " + std::to_string(report.mismatched) +
            (report.mismatched == 1 ? " does not match" : " do not match");
  }
  return text + ".";
}

}  // namespace kestrix
