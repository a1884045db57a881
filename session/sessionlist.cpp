// The session: the employee list and the files beside the data.
#include "session/session.h"

#include "core/calc/agelimits.h"
#include "core/calc/premiums.h"
#include "core/calc/statutorycheck.h"
#include "core/util/fileio.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"
#include "platform/singleinstance.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <tuple>

namespace orv {

namespace {

// A name as the list sorts it: padded with blanks like "%-19s", ASCII letters in lower case.
std::string sortText(std::string_view sjisText, std::size_t width)
{
    // For example, "Abe" at width 19 becomes "abe" followed by 16 blanks, so names of different
    // lengths compare as fixed-width fields.
    std::string s(sjisText);
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Lower-casing a trail byte could alter a double-byte character, so the lead byte's
        // partner is stepped over.
        if (IsLeadByte(c)) {
            ++i; // the trail byte of a double-byte character is never a letter
            continue;
        }
        s[i] = static_cast<char>(std::tolower(c));
    }
    return s;
}

} // namespace

// Gathers the in-use slots 1..kSlots, leaving out retired ones unless showRetired. Every key ends
// in the slot number, so equal names or codes keep slot order.
std::vector<int> Session::listSlots(ListOrder order, bool showRetired) const
{
    std::vector<int> slots;
    bool anySeqNo = false;
    for (int i = 1; i <= kSlots; ++i) {
        if (!SlotInUse(*img, i))
            continue;
        anySeqNo = anySeqNo || img->Syain[i].SeqNo > 0;
        if (IsRetired(*img, i) && !showRetired)
            continue;
        slots.push_back(i);
    }
    // Slot order turns into SeqNo order as soon as any in-use slot, retired ones included, carries
    // a SeqNo above 0.
    if (order == ListOrder::Slot && anySeqNo)
        order = ListOrder::SeqNo;
    const auto &S = img->Syain;
    auto by = [&](auto key) {
        std::stable_sort(slots.begin(), slots.end(),
                         [&](int a, int b) { return key(a) < key(b); });
    };
    switch (order) {
    case ListOrder::Slot:
        break;
    case ListOrder::Name:
        by([&](int i) { return std::make_tuple(sortText(S[i].Simei.view(), 19), i); });
        break;
    case ListOrder::Busyo:
        by([&](int i) { return std::make_tuple(sortText(S[i].Busyo.view(), 19), i); });
        break;
    case ListOrder::Kubun:
        by([&](int i) {
            // Kubun -1 is keyed as 9, so it sorts after every kubun below 9; the text then orders
            // employees within one kubun.
            int kubun = S[i].Kubun == -1 ? 9 : S[i].Kubun;
            return std::make_tuple(kubun, sortText(sjis(KubunText(S[i])), 18), i);
        });
        break;
    case ListOrder::Keitai:
        // Pay forms 1, 2, 3; a damaged value goes last rather than out of the list.
        by([&](int i) {
            int k = S[i].Keitai >= 1 && S[i].Keitai <= 3 ? S[i].Keitai : 4;
            return std::make_tuple(k, i);
        });
        break;
    case ListOrder::SeqNo:
        by([&](int i) { return std::make_tuple(static_cast<int>(S[i].SeqNo), i); });
        break;
    }
    return slots;
}

// Counts every slot whose name is not blank after trimming, whether or not SlotInUse or IsRetired
// would hold for it.
int Session::namedSlots() const
{
    int n = 0;
    for (int i = 1; i <= kSlots; ++i)
        if (!trimView(img->Syain[i].Simei.view()).empty())
            ++n;
    return n;
}

bool Session::withholdingFileOfYearExists() const
{
    // A current file whose name gives no era and year has no matching withholding file.
    auto id = parseYearFileName(curFile);
    if (!id)
        return false;
    char year[8];
    // "%.2d" pads the era year to two digits, so year 5 gives "05" as the file name expects.
    std::snprintf(year, sizeof year, "%.2d", id->eraYear);
    return fileExists(dataDir + "源泉徴収(" + id->eraName + year + "年).dat");
}

} // namespace orv
