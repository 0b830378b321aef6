// The manifest built into the clock, read back as Windows reads it: through an activation context
// made from the executable's manifest resource, so that a wrong namespace or a misspelt element
// reads as no setting at all.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The build gives a narrow literal; joined to L"" it is a wide one.
const wchar_t PROGRAM[] = L"" SKINCLOCK_EXE;

class ClockManifest : public ::testing::Test {
 protected:
  void SetUp() override {
    ACTCTXW request = {};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = PROGRAM;
    request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    context_ = CreateActCtxW(&request);
    ASSERT_NE(context_, INVALID_HANDLE_VALUE) << "no manifest in " << SKINCLOCK_EXE;
  }
  void TearDown() override {
    if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
  }

  // The value of a windowsSettings element, or "(none)".
  std::wstring Setting(const wchar_t* space, const wchar_t* name) const {
    wchar_t value[256] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context_, space, name, value, ARRAYSIZE(value), &written)) {
      return L"(none)";
    }
    return value;
  }

  HANDLE context_ = INVALID_HANDLE_VALUE;
};

const wchar_t SETTINGS_2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
const wchar_t SETTINGS_2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

// Per monitor, version 2 first: Windows then never stretches the face on a scaled display. A
// system that knows only the older element reads dpiAware.
TEST_F(ClockManifest, AsksForPerMonitorAwarenessOfTheDisplaysScale) {
  EXPECT_EQ(Setting(SETTINGS_2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
  EXPECT_EQ(Setting(SETTINGS_2005, L"dpiAware"), L"true/pm");
  // Each is read in its own namespace only.
  EXPECT_EQ(Setting(SETTINGS_2005, L"dpiAwareness"), L"(none)");
  EXPECT_EQ(Setting(SETTINGS_2016, L"dpiAware"), L"(none)");
}

TEST_F(ClockManifest, RunsAsTheInvokerWithoutUiAccess) {
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = {};
  SIZE_T written = 0;
  ASSERT_TRUE(QueryActCtxW(0, context_, nullptr, RunlevelInformationInActivationContext, &level,
                           sizeof level, &written));
  EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_FALSE(level.UiAccess);
}

}  // namespace
