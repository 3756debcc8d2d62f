// Definition files of animated layers: the lines of the chosen section are read into the
// layer's face keys, part image names and compiled statements, then the images are loaded.
#include "stage/Anime.h"

#include "platform/Backend.h"
#include "res/Bytes.h"
#include "res/Params.h"
#include "stage/Rain.h"
#include "stage/Stage.h"

#include <cstring>

namespace
{

// Lines of a definition are at most 998 bytes.
constexpr uint32_t kLineBytes = 1000;

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A single letter names a register; any other text is a constant.
mAnime::sOperand ReadOperand(const char* word)
{
    mAnime::sOperand operand;
    if (IsLetter(word[0]) && word[1] == 0)
    {
        operand.isRegister = 1;
        operand.value = LowerAscii(word[0]) - 'a';
    }
    else
        operand.value = ReadDecimal32(word);
    return operand;
}

struct sKindName
{
    const char* name;
    uint8_t kind;
};

// Operations written as a name, a "." and the target register letter.
constexpr sKindName kNamedKinds[] = {
    {"add", kStatementAdd},   {"sub", kStatementSub}, {"mul", kStatementMul},   {"div", kStatementDiv},
    {"mod", kStatementMod},   {"max", kStatementMax}, {"min", kStatementMin},   {"range", kStatementRange},
    {"move", kStatementMove}, {"sin", kStatementSin}, {"rain", kStatementRain}, {"hotaru", kStatementHotaru},
};

// Compiles one statement line (the operation text before the first ":", then the
// operands); an operation that is no statement leaves the slot empty.
mAnime::sStatement Compile(const char* operation, const char* operands)
{
    cParams words;
    words.Parse(operands);
    mAnime::sStatement statement;
    if (IsLetter(operation[0]) && operation[1] == 0)
    {
        statement.kind = kStatementAssign;
        statement.target = operation[0];
        statement.a = ReadOperand(words.Item(0));
        return statement;
    }
    if (EqualsNoCase(operation, "draw"))
    {
        statement.kind = kStatementDraw;
        statement.a = ReadOperand(words.Item(0));
        statement.b = ReadOperand(words.Item(1));
        statement.c = ReadOperand(words.Item(2));
        return statement;
    }
    if (EqualsNoCase(operation, "clip"))
    {
        statement.kind = kStatementClip;
        if (words.Item(0)[0])
        {
            statement.a = ReadOperand(words.Item(0));
            statement.b = ReadOperand(words.Item(1));
            statement.c = ReadOperand(words.Item(2));
            statement.d = ReadOperand(words.Item(3));
        }
        else
        {
            statement.c.value = kScreenWidth;
            statement.d.value = kScreenHeight;
        }
        return statement;
    }
    char name[kLineBytes];
    CopyBounded(name, sizeof(name), operation);
    if (char* dot = std::strchr(name, '.'))
    {
        statement.target = dot[1];
        *dot = 0;
    }
    for (const sKindName& entry : kNamedKinds)
    {
        if (EqualsNoCase(name, entry.name))
        {
            statement.kind = entry.kind;
            statement.a = ReadOperand(words.Item(0));
            statement.b = ReadOperand(words.Item(1));
            statement.c = ReadOperand(words.Item(2));
            return statement;
        }
    }
    return mAnime::sStatement{};
}

// The names a section asks for; loaded after its last line.
struct sSectionFiles
{
    char base[mAnime::kNameBytes] = {};
    char eyes[mAnime::kNameBytes] = {};
    char mouth[mAnime::kNameBytes] = {};
    char parts[mAnime::kPartCount][mAnime::kNameBytes] = {};
};

void CopyName(char* dest, const char* src)
{
    CopyBounded(dest, mAnime::kNameBytes, src);
}

// A key line: the key exactly as written before the first "=", the first word after it.
void ApplyKey(mAnime::cAnimeData& data, sSectionFiles& files, const char* key, const char* value)
{
    struct sNumberKey
    {
        const char* name;
        int32_t mAnime::cAnimeData::*field;
    };
    static constexpr sNumberKey kNumberKeys[] = {
        {"BaseLine", &mAnime::cAnimeData::baseLine}, {"EyesX", &mAnime::cAnimeData::eyesX},
        {"EyesY", &mAnime::cAnimeData::eyesY},       {"EyesN", &mAnime::cAnimeData::eyesFrames},
        {"EyesS", &mAnime::cAnimeData::eyesSpeed},   {"MouthX", &mAnime::cAnimeData::mouthX},
        {"MouthY", &mAnime::cAnimeData::mouthY},     {"MouthN", &mAnime::cAnimeData::mouthFrames},
    };
    for (const sNumberKey& entry : kNumberKeys)
    {
        if (EqualsNoCase(key, entry.name))
        {
            data.*entry.field = ReadDecimal32(value);
            return;
        }
    }
    if (EqualsNoCase(key, "Name"))
        CopyName(data.faceName, value);
    else if (EqualsNoCase(key, "Base"))
        CopyName(files.base, value);
    else if (EqualsNoCase(key, "Eyes"))
        CopyName(files.eyes, value);
    else if (EqualsNoCase(key, "Mouth"))
        CopyName(files.mouth, value);
    else if (LowerAscii(key[0]) == 'i' && LowerAscii(key[1]) == 'm' && LowerAscii(key[2]) == 'g')
    {
        // "Img" and a part number 0..9; other numbers, and "Img" alone, are no key.
        const char* digits = key + 3;
        if (!digits[0]) return;
        for (const char* p = digits; *p; ++p)
            if (*p < '0' || *p > '9') return;
        const int32_t part = ReadDecimal32(digits);
        if (part >= 0 && part < mAnime::kPartCount) CopyName(files.parts[part], value);
    }
}

// A "#" line: no word selects every section, else only the sections it names.
bool SectionApplies(const char* rest, int32_t section)
{
    cParams words;
    words.Parse(rest);
    if (words.Count() == 0) return true;
    for (int i = 0; i < words.Count(); ++i)
        if (ReadDecimal32(words.Item(i)) == section) return true;
    return false;
}

// Loads a face strip or part image unless the same name (letter case aside) is loaded.
void LoadIfChanged(cSprite& sprite, char* loadedName, const char* wanted)
{
    if (EqualsNoCase(loadedName, wanted)) return;
    CopyName(loadedName, wanted);
    if (wanted[0])
        sprite.Load(wanted);
    else
        sprite.Free();
}

} // namespace

uint32_t gAnimeRandomState = 1;

void SeedAnimeRandom(uint32_t seed)
{
    gAnimeRandomState = seed & 0x7FFFFFFFu;
}

bool ParseSection(int32_t layer, int32_t section)
{
    if (layer < 0 || layer >= kLayerCount) return false;
    mAnime::cAnimeData& data = gStage.layers[layer];
    data.section = section;
    for (mAnime::sStatement& statement : data.program)
        statement = mAnime::sStatement{};
    data.rain.Clear();
    data.rainFlag = 0;

    sSectionFiles files;
    bool active = true;
    int32_t slot = 0;
    char line[kLineBytes];
    for (uint32_t index = 0; data.definition.GetLine(index, line, sizeof(line)); ++index)
    {
        if (line[0] == ';') continue;
        if (line[0] == '#')
        {
            active = SectionApplies(line + 1, section);
            continue;
        }
        if (!active) continue;
        if (char* equals = std::strchr(line, '='))
        {
            *equals = 0;
            cParams value;
            value.Parse(equals + 1);
            ApplyKey(data, files, line, value.Item(0));
        }
        else if (char* colon = std::strchr(line, ':'))
        {
            if (slot >= mAnime::kProgramSlots) return false;
            *colon = 0;
            data.program[slot] = Compile(line, colon + 1);
            if (data.program[slot].kind == kStatementRain) data.rainFlag = 1;
            ++slot;
        }
        else if (EqualsNoCase(line, "ResetTimer"))
            data.startTime = mPlatform::GetTicks();
    }

    // The face is drawn into the base, so the base is loaded clean even when unchanged.
    if (files.base[0])
    {
        data.base.Load(files.base);
        if (data.rainFlag) mRainEffect::BuildSplashPoints(data.rain, data.base);
    }
    LoadIfChanged(data.eyes, data.eyesFile, files.eyes);
    LoadIfChanged(data.mouth, data.mouthFile, files.mouth);
    for (int32_t part = 0; part < mAnime::kPartCount; ++part)
        LoadIfChanged(data.parts.parts[part], data.partFiles[part], files.parts[part]);
    PutFaceAtRest(layer);
    return true;
}
