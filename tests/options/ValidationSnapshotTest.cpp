/*
 * Checks that a COptions object can be captured, edited and put back. The tests walk the option
 * table instead of naming members: AllValues turns it into a list of texts and ChangeAll alters
 * the entries in place, so lists taken before and after an edit can be compared as a whole. Around
 * these helpers a snapshot is taken, values are edited, and the snapshot is then restored, freed
 * or replaced. The last test also runs Validate in between, which edits an option by itself before
 * it fails.
 */
#include "options/Options.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>

using optiontest::TestOptionHost;

namespace {

// Every option's value as text, the version texts included.
std::vector<std::string> AllValues(const COptions& o)
{
    std::vector<std::string> values;
    for (const OptionEntry& e : o.GetOptionTable()) {
        // The walk ends at the OPT_END entry, before its member is read. The list keeps table
        // order, so the same index in two lists means the same option.
        if (e.id == OPT_END)
            break;
        switch (e.type) {
        case OptionType::Flag:
        case OptionType::Int:
        case OptionType::Parity:
        case OptionType::StopBits:
        case OptionType::TableVer:
            // The table holds untyped pointers, so each group of cases must cast to the type the
            // member is really stored as.
            values.push_back(std::to_string(*static_cast<int*>(e.member)));
            break;
        case OptionType::Flag8:
            values.push_back(*static_cast<bool*>(e.member) ? "true" : "false");
            break;
        case OptionType::Byte:
            values.push_back(std::to_string(*static_cast<BYTE*>(e.member)));
            break;
        case OptionType::UInt:
            values.push_back(std::to_string(*static_cast<UINT*>(e.member)));
            break;
        case OptionType::Real:
            // to_string prints six decimals, so a smaller change would go unseen; the 0.5 that
            // ChangeAll adds shows.
            values.push_back(std::to_string(*static_cast<double*>(e.member)));
            break;
        case OptionType::Text:
        case OptionType::ProgVer:
            values.push_back("'" + *static_cast<std::string*>(e.member) + "'");
            break;
        case OptionType::None:
            break;
        }
    }
    return values;
}

// Changes every option of the table.
void ChangeAll(COptions& o)
{
    for (const OptionEntry& e : o.GetOptionTable()) {
        if (e.id == OPT_END)
            break;
        switch (e.type) {
        case OptionType::Flag:
            *static_cast<int*>(e.member) = !*static_cast<int*>(e.member);
            break;
        case OptionType::Int:
        case OptionType::TableVer:
            *static_cast<int*>(e.member) += 7;
            break;
        // A value from 0 to 4 stays in that range and still changes: 4 becomes 0.
        case OptionType::Parity:
            *static_cast<int*>(e.member) = (*static_cast<int*>(e.member) + 1) % 5;
            break;
        // 2 becomes 0 and everything else becomes 2, so the value differs whatever it was.
        case OptionType::StopBits:
            *static_cast<int*>(e.member) = *static_cast<int*>(e.member) == 2 ? 0 : 2;
            break;
        case OptionType::Flag8:
            *static_cast<bool*>(e.member) = !*static_cast<bool*>(e.member);
            break;
        case OptionType::Byte:
            *static_cast<BYTE*>(e.member) += 1;
            break;
        case OptionType::UInt:
            *static_cast<UINT*>(e.member) += 7;
            break;
        case OptionType::Real:
            *static_cast<double*>(e.member) += 0.5;
            break;
        case OptionType::Text:
        case OptionType::ProgVer:
            *static_cast<std::string*>(e.member) += "x";
            break;
        case OptionType::None:
            break;
        }
    }
}

class Snapshot : public ::testing::Test {
protected:
    // Declared before the options, so the host is built first and outlives them.
    TestOptionHost m_host{{"COM1"}};
    COptions m_opts;
};

TEST_F(Snapshot, RestorePutsEveryOptionBack)
{
    m_opts.OstrelVersion = "Version 1.0";
    const auto before = AllValues(m_opts);
    m_opts.TakeSnapshot();
    EXPECT_TRUE(m_opts.HasSnapshot());
    ChangeAll(m_opts);
    ASSERT_NE(AllValues(m_opts), before);
    // The list comparison above passes when a single option differs. This loop demands a change at
    // each index, so an option that ChangeAll misses cannot make the restore check pass for
    // nothing.
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_NE(AllValues(m_opts)[i], before[i]) << "option at " << i << " was not changed";

    m_opts.RestoreSnapshot();
    EXPECT_EQ(AllValues(m_opts), before);
    // Restoring also uses the snapshot up.
    EXPECT_FALSE(m_opts.HasSnapshot());
}

TEST_F(Snapshot, FreeKeepsTheEditedValues)
{
    m_opts.TakeSnapshot();
    ChangeAll(m_opts);
    const auto edited = AllValues(m_opts);
    m_opts.FreeSnapshot();
    EXPECT_FALSE(m_opts.HasSnapshot());
    EXPECT_EQ(AllValues(m_opts), edited);
    m_opts.RestoreSnapshot(); // nothing left to put back
    EXPECT_EQ(AllValues(m_opts), edited);
}

TEST_F(Snapshot, ANewSnapshotReplacesAnOldOne)
{
    m_opts.TakeSnapshot();
    m_opts.DeploymentName = "Second";
    m_opts.TakeSnapshot();
    m_opts.DeploymentName = "Third";
    // Only one snapshot is held: this goes back to "Second", not to the name from before the first
    // one.
    m_opts.RestoreSnapshot();
    EXPECT_EQ(m_opts.DeploymentName, "Second");
}

TEST_F(Snapshot, CancelAfterAFailedValidationRestoresTheValuesFromBeforeTheEdit)
{
    testsupport::MessageBoxRecorder boxes;
    const std::string folder = m_host.m_dir.Path() + "/rec/";
    std::filesystem::create_directories(folder);
    m_opts.FileRecordPath = folder;
    m_opts.DeploymentName = "Leg";
    const auto before = AllValues(m_opts);

    m_opts.TakeSnapshot();
    m_opts.DeploymentName = "Leg012_";
    m_opts.EnableDualRecordDir = TRUE;
    // Both folders are now the same path. Validate has already lengthened the name by one
    // underscore when it returns false, so the restore must also undo a change that this test did
    // not make.
    m_opts.FileRecordBackupPath = folder;
    EXPECT_FALSE(m_opts.Validate());
    EXPECT_EQ(m_opts.DeploymentName, "Leg012__") << "the name was corrected before the folders failed";

    m_opts.RestoreSnapshot();
    EXPECT_EQ(AllValues(m_opts), before);
}

} // namespace
