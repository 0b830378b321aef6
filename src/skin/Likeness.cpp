#include "skin/Likeness.h"

#include <algorithm>
#include <cwctype>

namespace {

// Letters added, dropped, changed or two neighbours swapped, each counting one.
std::size_t EditDistance(const std::wstring& a, const std::wstring& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::wstring Folded(const std::wstring& name) {
  std::wstring folded = name;
  for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return folded;
}

Likeness LikenessOf(const std::wstring& wanted, const std::wstring& present) {
  if (wanted == present) return Likeness::UNLIKE;
  const std::wstring a = Folded(wanted);
  const std::wstring b = Folded(present);
  if (a == b) return Likeness::CASE;
  // Names are short: beyond this their lengths alone say they are not alike.
  if (a.size() > 64 || b.size() > 64) return Likeness::UNLIKE;
  const std::size_t slips = wanted.size() <= 4 ? 1 : 2;
  return EditDistance(a, b) <= slips ? Likeness::SPELLING : Likeness::UNLIKE;
}

int Likest(const std::wstring& wanted, const std::vector<std::wstring>& names) {
  int best = -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Likeness likeness = LikenessOf(wanted, names[i]);
    if (likeness == Likeness::CASE) return static_cast<int>(i);
    if (likeness == Likeness::SPELLING && best < 0) best = static_cast<int>(i);
  }
  return best;
}

std::wstring LikenessNote(Likeness likeness) {
  switch (likeness) {
    case Likeness::CASE: return L" (names match case included)";
    case Likeness::SPELLING: return L" (misspelt?)";
    case Likeness::UNLIKE: break;
  }
  return L"";
}
