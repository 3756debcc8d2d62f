// A test whose game data, debug log and save folder all live in one temporary folder:
// "data/", "save/" and "debug.txt" below it. The archive index starts and ends empty, and
// every path is put back afterwards, so no test sees another's files.
#pragma once

#include "res/Log.h"
#include "res/Archive.h"
#include "res/File.h"
#include "res/SaveFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class cGameFolderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetLogPath((temp / "debug.txt").c_str());
        SetDataFolder((temp / "data").c_str());
        std::filesystem::create_directories(temp / "save");
        SetSaveFolder((temp / "save/").c_str());
        ClearArchiveIndex();
    }
    void TearDown() override
    {
        ClearArchiveIndex();
        SetSaveFolder(nullptr);
        SetDataFolder(nullptr);
        SetLogPath(nullptr);
    }

    std::string Log() const { return temp.Read("debug.txt"); }

    cTempDir temp;
};
