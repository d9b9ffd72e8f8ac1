/*
 * Builds one sentence from an extraction's counters: the verified share always comes first, and
 * each further clause is added only when its count is above zero.
 */
#include "extract/check_summary.h"

namespace kestrix {

std::string CheckSummary(const ExtractReport& report) {
  // The files of the extraction: those written and those left alone.
  const int files = report.written + report.left_alone;
  // The plural follows the total, not the verified count: "Verified 0 of 1 file", but "0 of 0
  // files".
  std::string text = "Verified " + std::to_string(report.verified) + " of " +
                     std::to_string(files) + (files == 1 ? " file" : " files") +
                     " against the DATs";
  if (report.in_no_dat > 0) {
    text += "; " + std::to_string(report.in_no_dat) +
            (report.in_no_dat == 1 ? " row is in no DAT" : " rows are in no DAT");
  }
  if (report.mismatched > 0) {
    text += "; " + std::to_string(report.mismatched) +
            (report.mismatched == 1 ? " does not match" : " do not match");
  }
  if (report.left_alone > 0) {
    text += "; " + std::to_string(report.left_alone) +
            (report.left_alone == 1 ? " file was already there and left alone"
                                    : " files were already there and left alone");
  }
  // The full stop comes last, since any of the clauses may end the sentence.
  return text + ".";
}

}  // namespace kestrix
