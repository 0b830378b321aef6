#pragma once
// How near a name that is there comes to the one the clock looks for: the same but for case, or
// a slip of a letter or two.

#include <string>
#include <vector>

enum class Likeness {
  UNLIKE,
  CASE,      // the same name but for case
  SPELLING,  // one letter off (two for names longer than four): added, dropped, changed or swapped
};

// The name with every letter in lower case.
std::wstring Folded(const std::wstring& name);

// How `present` relates to `wanted`; UNLIKE when they are the same name exactly.
Likeness LikenessOf(const std::wstring& wanted, const std::wstring& present);

// The index of the name likest to `wanted`: the first that differs only in case, else the first
// misspelling; -1 when none is like it.
int Likest(const std::wstring& wanted, const std::vector<std::wstring>& names);

// What to add after a name that is like the wanted one: " (misspelt?)" and the like.
std::wstring LikenessNote(Likeness likeness);
