// A small game in a temporary data folder, run through the real interpreter with the
// headless backend; the log and the save folder are temporary too.
#pragma once

#include "app/App.h"
#include "app/Input.h"
#include "res/Log.h"
#include "platform/headless/Headless.h"
#include "res/Archive.h"
#include "res/File.h"
#include "res/SaveFolder.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "support/GameFolder.h"
#include "text/Choice.h"
#include "text/MsgWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What a test wants done when a text line is shown (a save, a load, a restart).
inline std::function<void(const std::string&)> gOnTextLine;

class cScriptFixture : public cGameFolderTest
{
  protected:
    void SetUp() override
    {
        cGameFolderTest::SetUp();
        backend.CreateMainWindow("test", 800, 600);
        mPlatform::SetBackend(&backend);
        SetTextLineObserver(
            [](const char* line)
            {
                if (gOnTextLine) gOnTextLine(line);
            });
    }

    void TearDown() override
    {
        SetTextLineObserver(nullptr);
        gOnTextLine = nullptr;
        mPlatform::SetBackend(nullptr);
        cGameFolderTest::TearDown();
    }

    // Writes script/name with the lines ended by CR LF.
    void Script(const std::string& name, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\r\n";
        temp.Write("data/script/" + name, text);
    }

    void Flags(const std::string& text) { temp.Write("data/flags.txt", text); }

    std::vector<std::string> Shown() const { return RecordedTextLines(); }

    // The report of a failed line.
    static std::string ErrorEntry(const std::string& file, int line)
    {
        return "\x83G\x83\x89\x81[\x81i" + file + ":" + std::to_string(line) + "\x81j"; // エラー（…）
    }
    static std::string UndefinedRead(const std::string& name)
    {
        return "\x95\xCF\x90\x94\x81w" + name +
               "\x81x\x82\xCD\x92\xE8\x8B`\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1"; // 変数『…』は定義されていません
    }
    static std::string UndefinedWrite(const std::string& name)
    {
        return "\x95\xCF\x90\x94\x81w" + name + "\x81x\x82\xCD\x96\xA2\x92\xE8\x8B`"; // 変数『…』は未定義
    }
    static std::string ExpressionFailed(const std::string& text)
    {
        return "\x8Cv\x8EZ\x8E\xAE\x81w" + text +
               "\x81x\x82\xCC\x94\xBB\x92\xE8\x82\xC9\x8E\xB8\x94s"; // 計算式『…』の判定に失敗
    }

    // Loads the definitions written with Flags (true when they could be read).
    bool Define(const std::string& text)
    {
        Flags(text);
        return LoadVariableDefinitions("flags.txt");
    }

    mPlatform::cHeadlessBackend backend;
};
