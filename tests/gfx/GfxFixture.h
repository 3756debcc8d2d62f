// A temporary data folder with an "img" folder and a private debug log for the imaging
// tests, with the archive index emptied so that only loose files are found.
#pragma once

#include "app/Log.h"
#include "res/Archive.h"
#include "res/File.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

class cGfxFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetLogPath((temp / "debug.txt").c_str());
        SetDataFolder((temp / "data").c_str());
        ClearArchiveIndex();
    }
    void TearDown() override
    {
        ClearArchiveIndex();
        SetDataFolder(nullptr);
        SetLogPath(nullptr);
    }

    void WritePicture(const std::string& name, const std::string& bytes)
    {
        temp.Write("data/img/" + name, bytes);
    }
    std::string Log() const { return temp.Read("debug.txt"); }

    cTempDir temp;
};
