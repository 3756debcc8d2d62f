// A temporary data folder and log for the resource tests, with the archive index emptied
// before and after.
#pragma once

#include "res/Log.h"
#include "res/Archive.h"
#include "res/File.h"
#include "support/ArchiveWriter.h"
#include "support/GameFolder.h"

#include <gtest/gtest.h>

#include <string>

class cResFixture : public cGameFolderTest
{
  protected:
    // Writes an archive into the data folder.
    void WriteArchive(const std::string& name, const cArchiveWriter& pack)
    {
        temp.Write("data/" + name, pack.Build());
    }
    void WriteLoose(const std::string& rel, const std::string& bytes) { temp.Write("data/" + rel, bytes); }

    // Indexes one archive file of the data folder directly, as the scan does for each.
    bool Index(const std::string& name)
    {
        mPlatform::cReadFile file;
        file.Open((temp / ("data/" + name)).c_str());
        return ReadArchiveIndex(file, name.c_str());
    }

    // Opens folder\name with writable copies of the two strings (folder may be null).
    bool OpenFile(cFile& file, const char* folder, const char* name)
    {
        folderBuf = folder ? folder : "";
        nameBuf = name;
        return file.Open(folder ? folderBuf.data() : nullptr, nameBuf.data());
    }

    // Reads the whole of an open file in pieces of the given size.
    static std::string ReadAll(cFile& file, uint32_t piece)
    {
        std::string out;
        std::string buf(piece, '\0');
        for (uint32_t left = file.size; left > 0;)
        {
            uint32_t n = left < piece ? left : piece;
            if (!file.Read(buf.data(), n)) break;
            out.append(buf.data(), n);
            left -= n;
        }
        return out;
    }

    std::string folderBuf;
    std::string nameBuf;
};
