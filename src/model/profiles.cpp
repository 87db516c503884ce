// The profile captions and the histogram kinds each profile fits, read from the profile table.
#include "model/profiles.h"

#include "model/rietclass.h"

namespace {

// The histogram kinds in the order of the histograms window's type box.
constexpr struct {
  THistogramKinds Kind;
  // Either job of a row selects it, so a pattern with data and a calculated one share a kind and a
  // name.
  THistogramJob Data, Calculation;
  const char* Name;
} KindRows[] = {{hkXrayCW, jobXrayData, jobXrayCalc, "X-ray CW"},
                {hkNeutronCW, jobNeutronData, jobNeutronCalc, "Neutron CW"},
                {hkNeutronTOF, jobTOFData, jobTOFCalc, "Neutron TOF"},
                {hkEnergyDispersive, jobEDData, jobEDCalc, "Energy Dispersive"}};

// The caption without the runs of blanks that line the profile box up.
std::string PlainName(const TProfileInfo& row) {
  std::string s;
  // A blank is added only after a character that is not blank, so leading blanks go and "Jorgensen
  // (TOF)" becomes "Jorgensen (TOF)".
  for (const char* c = row.Caption; *c; ++c)
    if (*c != ' ' || (!s.empty() && s.back() != ' ')) s += *c;
  return s;
}

}  // namespace

std::string ProfileName(TProfile p) {
  const TProfileInfo* row = FindProfile(p);
  return row ? row->Caption : std::string();
}

unsigned HistogramKindOfJob(THistogramJob job) {
  for (const auto& k : KindRows)
    if (job == k.Data || job == k.Calculation) return k.Kind;
  // No bit set, so the mask test in ProfileFitsJob fails for every profile.
  return 0;
}

std::string HistogramKindName(THistogramJob job) {
  for (const auto& k : KindRows)
    if (job == k.Data || job == k.Calculation) return k.Name;
  return {};
}

bool ProfileFitsJob(TProfile p, THistogramJob job) {
  const TProfileInfo* row = FindProfile(p);
  // The row is tested first because an unknown profile number has none. hkAngle is 1 + 2 + 8 = 11,
  // and 11 & 4 is 0, so an angle profile does not fit a time-of-flight job.
  return row != nullptr && (row->Fits & HistogramKindOfJob(job)) != 0;
}

std::string ProfileMisfit(TProfile p, THistogramJob job, int h) {
  // The job is tested first: ProfileFitsJob is false for a job of no kind too, and the message
  // would then name an empty kind.
  if (HistogramKindOfJob(job) == 0 || ProfileFitsJob(p, job)) return {};
  const std::string histogram = "histogram " + std::to_string(h) + " (" + HistogramKindName(job) + ")";
  const TProfileInfo* row = FindProfile(p);
  if (row == nullptr)
    return "The profile number " + std::to_string(ProfileNumber(p)) + " of " + histogram + " is no profile.";
  std::string kinds;
  int listed = 0, count = 0;
  // Counted beforehand so that the loop below knows which name is the last.
  for (const auto& k : KindRows) count += (row->Fits & k.Kind) != 0;
  for (const auto& k : KindRows) {
    if ((row->Fits & k.Kind) == 0) continue;
    // With three kinds the separators are none, ", " and " and ": "X-ray CW, Neutron CW and Energy
    // Dispersive".
    kinds += (listed == 0 ? "" : listed + 1 == count ? " and " : ", ") + std::string(k.Name);
    ++listed;
  }
  return "The profile " + PlainName(*row) + " does not fit " + histogram + ": it is for " + kinds + " histograms only.";
}

TProfile FirstProfileFor(THistogramJob job) {
  for (const TProfileInfo& row : ProfileRows)
    if (ProfileFitsJob(row.Profile, job)) return row.Profile;
  // Reached only for a job of no kind, since each of the four kinds has a fitting row.
  return ProfileRows.front().Profile;
}
