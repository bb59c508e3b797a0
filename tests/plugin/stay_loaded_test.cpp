// Registration with the installer: when the frame asks, with what, and that
// records without the entry (older hosts, bare loaders) are left alone.
#include <gtest/gtest.h>

#include <cstdint>

#include "callers/exports_by_name.h"
#include "plugin/exports.h"
#include "plugin/stay_loaded.h"

namespace vornelix::plugin {
namespace {

// The installer's records as it lays them out: 32-bit execution flags with
// the API version in the eighth word, then the extra parameters, whose
// fourth pointer is the registration entry.
struct FlagsRecord {
  int32_t words[14];
};
struct ExtraRecord {
  FlagsRecord *flags;
  void *code_segment_runner;
  void *file_name_validator;
  RegisterHandlerEntry register_entry;
};
constexpr int kApiVersionWord = 7;

struct Registration {
  int calls = 0;
  void *module = nullptr;
  InstallerMessageHandler handler = nullptr;
  int answer = 0;
};
Registration g_registration;

int VORNELIX_INSTALLER_CALL FakeRegister(void *module,
                                         InstallerMessageHandler handler) {
  ++g_registration.calls;
  g_registration.module = module;
  g_registration.handler = handler;
  return g_registration.answer;
}

int g_module_stand_in;
void *const kModule = &g_module_stand_in;

class StayLoadedTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_registration = Registration{};
    extra_.flags = &flags_;
    extra_.register_entry = &FakeRegister;
    ArmStayLoaded(kModule);
  }
  void TearDown() override { ArmStayLoaded(nullptr); }

  void SetVersion(int32_t version) { flags_.words[kApiVersionWord] = version; }

  FlagsRecord flags_{};
  ExtraRecord extra_{};
};

TEST_F(StayLoadedTest, RegistersOnceFromApiOneOn) {
  for (int32_t version : {0x00010000, 0x00010001, 0x00020000}) {
    SCOPED_TRACE(version);
    g_registration = Registration{};
    ArmStayLoaded(kModule);
    SetVersion(version);
    StayLoaded(&extra_);
    StayLoaded(&extra_);
    StayLoaded(&extra_);
    EXPECT_EQ(g_registration.calls, 1);
    EXPECT_EQ(g_registration.module, kModule);
    EXPECT_EQ(g_registration.handler, &OnInstallerMessage);
  }
}

TEST_F(StayLoadedTest, LeavesRecordsWithoutTheEntryAlone) {
  SetVersion(0x00010000);
  StayLoaded(nullptr);
  ExtraRecord no_flags = extra_;
  no_flags.flags = nullptr;
  StayLoaded(&no_flags);
  ExtraRecord no_entry = extra_;
  no_entry.register_entry = nullptr;
  StayLoaded(&no_entry);
  for (int32_t version : {0, 0x0000ffff, -1}) {
    SetVersion(version);
    StayLoaded(&extra_);
  }
  EXPECT_EQ(g_registration.calls, 0);
}

TEST_F(StayLoadedTest, NothingIsReadUnlessArmed) {
  ArmStayLoaded(nullptr);
  SetVersion(0x00010000);
  StayLoaded(&extra_);
  EXPECT_EQ(g_registration.calls, 0);
  // A fresh load starts unregistered.
  ArmStayLoaded(kModule);
  StayLoaded(&extra_);
  ArmStayLoaded(kModule);
  StayLoaded(&extra_);
  EXPECT_EQ(g_registration.calls, 2);
}

TEST_F(StayLoadedTest, AsksAgainOnlyWhenTheHostCouldNotRegister) {
  SetVersion(0x00010000);
  g_registration.answer = -1;
  StayLoaded(&extra_);
  StayLoaded(&extra_);
  EXPECT_EQ(g_registration.calls, 2);
  g_registration.answer = 1; // the module had a handler already
  StayLoaded(&extra_);
  StayLoaded(&extra_);
  EXPECT_EQ(g_registration.calls, 3);
}

TEST_F(StayLoadedTest, EveryExportRegistersThroughItsFrame) {
  SetVersion(0x00010000);
  for (const ExportEntry &entry : kExports) {
    SCOPED_TRACE(entry.name);
    g_registration = Registration{};
    ArmStayLoaded(kModule);
    // No stack: nothing is popped or pushed, the frame still runs.
    entry.function(nullptr, 1024, nullptr, nullptr,
                   reinterpret_cast<ExtraParameters *>(&extra_));
    EXPECT_EQ(g_registration.calls, 1);
    EXPECT_EQ(flags_.words[2], 0) << "error flag";
  }
}

TEST(OnInstallerMessageTest, AnswersZeroToEveryMessage) {
  for (int message : {0, 1, 2, -1}) {
    EXPECT_EQ(OnInstallerMessage(message), 0u) << message;
  }
}

} // namespace
} // namespace vornelix::plugin
