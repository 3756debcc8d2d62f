// A small game in a temporary data folder, run through the real interpreter with the
// headless backend; the log and the save folder are temporary too.
#pragma once

#include "program/App.h"
#include "app/Input.h"
#include "gfx/PngTestFiles.h"
#include "res/Log.h"
#include "platform/headless/Headless.h"
#include "res/Archive.h"
#include "res/File.h"
#include "res/SaveFolder.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "spots/SpotTable.h"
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
        // A choice that nobody picks must not hang the suite.
        backend.frameLimit = 20000;
        mPlatform::SetBackend(&backend);
        InstallSpotHooks();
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

    // The choice list's button picture: three opaque frames of 440 x 30.
    void WriteChoiceButton()
    {
        mPngTest::sPngPlan plan;
        plan.width = 440;
        plan.height = 90;
        plan.colourType = 2;
        plan.samples.assign(size_t(440) * 90 * 3, 0x80);
        temp.Write("data/img/sys_select_item.png", mPngTest::Build(plan));
    }

    // The reader's next pick in a choice list: the pointer moves onto the row-th button shown
    // (from 0) and clicks it. Each pick comes a while after the one before; row -1 returns
    // to the title instead.
    void PickRow(int row)
    {
        const uint32_t at = nextPickAt;
        nextPickAt += 300;
        mPlatform::sEvent ev;
        if (row < 0)
        {
            ev.type = mPlatform::eEventType::MenuItem;
            ev.value = ActionTitle;
            backend.InjectAt(at, ev);
            return;
        }
        ev.type = mPlatform::eEventType::MouseMove;
        ev.x = 120;
        ev.y = 160 + 30 * row + 15;
        backend.InjectAt(at, ev);
        ev.type = mPlatform::eEventType::MouseDown;
        ev.button = mPlatform::MouseLeft;
        backend.InjectAt(at + 40, ev);
        ev.type = mPlatform::eEventType::MouseUp;
        backend.InjectAt(at + 40, ev);
    }
    uint32_t nextPickAt = 100;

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
