#pragma once
// The commands of skinclock-skin, apart from how each system starts a program.

#include <string>
#include <vector>

namespace tool {

constexpr int EXIT_ALL_LOAD = 0;
constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = 2;

// What is wrong with the arguments after "preview"; empty when they name one skin folder, and
// only then does the tool show a window.
std::wstring PreviewProblem(const std::vector<std::wstring>& args);

// Runs one command line (without the program's own name) and gives the exit status. Needs the
// imaging and COM sessions of the platform started by the caller.
int RunSkinTool(const std::vector<std::wstring>& args);

}  // namespace tool
