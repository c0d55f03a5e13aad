// SPDX-License-Identifier: MIT
#pragma once

#include "file_tree.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace plexaroute::testing {

// A test over a table of cases, each with a name, a FileTree and needsOwnerRules. The tree is built
// before the test; a case that relies on folder modes is skipped as root, who may read every folder.
template <typename Case> class TreeCaseTest : public ::testing::TestWithParam<Case>
{
public:
    static std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

protected:
    void SetUp() override
    {
        if (this->GetParam().needsOwnerRules && RunningAsRoot())
            GTEST_SKIP() << "root may read every folder";
        m_tree.emplace(this->GetParam().tree);
    }

    const FileTree& Tree() const { return *m_tree; }

private:
    std::optional<FileTree> m_tree;
};

} // namespace plexaroute::testing
