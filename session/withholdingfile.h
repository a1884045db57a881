#pragma once

// The withholding-slip program's file of birth dates in a company's data folder, which the
// care-insurance age check reads and the option 「介護保険の年齢チェック」 needs.

#include <string>

namespace orv {

// The file in `dataDir`: the last existing "源泉徴収(令和NN年).dat" for NN 02..25, else
// "源泉徴収(平成NN年).dat" for 28..31; files shorter than kWithholdingFileSize bytes do not count.
// Empty when there is none.
std::string findWithholdingFile(const std::string &dataDir);

// The first kWithholdingFileSize bytes of that file; empty when there is none or it cannot be read.
std::string readWithholdingFile(const std::string &dataDir);

} // namespace orv
