// A temporary data folder with an "img" folder and a private debug log for the imaging
// tests, with the archive index emptied so that only loose files are found.
#pragma once

#include "res/Log.h"
#include "res/Archive.h"
#include "res/File.h"
#include "support/GameFolder.h"

#include <gtest/gtest.h>

#include <string>

class cGfxFixture : public cGameFolderTest
{
  protected:
    void WritePicture(const std::string& name, const std::string& bytes)
    {
        temp.Write("data/img/" + name, bytes);
    }
};
