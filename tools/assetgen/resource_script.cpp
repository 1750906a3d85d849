// resource_script.cpp: the Windows resource script with the version block and the program icon.
#include "assets.h"

#include <cstdio>
#include <stdexcept>

namespace assetgen {

namespace {

// Builds the whole resource script as one string from the bytes of a finished icon file. The
// version block is fixed text; the icon image is then copied out of the file as 16-bit hex words,
// and a hand-written group entry points to it by number. The size check has to come first, because
// both the copying loop and the byte count in the group rely on it.
constexpr const char* kCompanyName = "Brackenfold Games";

// The mask limits the text to four digits, so six characters and the terminator fit in the buffer.
std::string hexWord(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFFu);
    return text;
}

} // namespace

std::string makeResourceScript(const Bytes& programIcon)
{
    // An exact size leaves 744 image bytes, an even number, so the loop's last pair is bytes 764
    // and 765 and never runs past the end.
    if (programIcon.size() != kIconFileSize)
        throw std::runtime_error("resource script: the program icon is not a 766-byte icon file");

    std::string script;
    script += "// tarnwheel.rc: the Windows executable's version block and program icon.\n";
    script += "// Written by tarnwheel_assetgen (target regenerate_assets); edit the generator, not this file.\n";
    script += "\n";
    script += "LANGUAGE 0, 0\n";
    script += "\n";
    script += "1 VERSIONINFO\n";
    script += "FILEVERSION 1,0,0,0\n";
    script += "PRODUCTVERSION 1,0,0,0\n";
    script += "FILEFLAGSMASK 0x0L\n";
    script += "FILEFLAGS 0x0L\n";
    script += "FILEOS 0x4L\n";
    script += "FILETYPE 0x1L\n";
    script += "FILESUBTYPE 0x0L\n";
    script += "BEGIN\n";
    script += "    BLOCK \"StringFileInfo\"\n";
    script += "    BEGIN\n";
    // The block name is the language and code page in hex: 0409, then 04B0, which is 1200. It must
    // agree with the Translation value below.
    script += "        BLOCK \"040904B0\"\n";
    script += "        BEGIN\n";
    script += std::string("            VALUE \"CompanyName\", \"") + kCompanyName + "\"\n";
    script += "            VALUE \"ProductName\", \"Tarnwheel\"\n";
    script += "            VALUE \"FileVersion\", \"1.00\"\n";
    script += "            VALUE \"ProductVersion\", \"1.00\"\n";
    script += "            VALUE \"InternalName\", \"Tarnwheel\"\n";
    script += "            VALUE \"OriginalFilename\", \"Tarnwheel.exe\"\n";
    script += "        END\n";
    script += "    END\n";
    script += "    BLOCK \"VarFileInfo\"\n";
    script += "    BEGIN\n";
    script += "        VALUE \"Translation\", 0x409, 1200\n";
    script += "    END\n";
    script += "END\n";
    script += "\n";
    script += "// The icon image has always been number 30001. An ICON statement would number it\n";
    script += "// itself, so the image (3, RT_ICON) and its group (14, RT_GROUP_ICON) are written out:\n";
    script += "// the image is icon0.ico without its 22-byte file header and directory.\n";
    script += "30001 3\n";
    script += "BEGIN\n";
    for (std::size_t offset = kIconImageOffset; offset < programIcon.size(); offset += 2) {
        // Twelve words make a line, so the 744 bytes fill 31 lines.
        const bool lineStart = (offset - kIconImageOffset) % 24 == 0;
        const bool lineEnd = (offset - kIconImageOffset) % 24 == 22 || offset + 2 == programIcon.size();
        if (lineStart)
            script += "    ";
        // Resource words are stored low byte first, so the second byte goes on top: 0x34, 0x12 is
        // written as 0x1234 and compiles back to the same two bytes.
        script += hexWord(static_cast<unsigned>(programIcon[offset] | programIcon[offset + 1] << 8));
        if (offset + 2 != programIcon.size())
            script += lineEnd ? ",\n" : ", ";
        else
            script += "\n";
    }
    script += "END\n";
    script += "\n";
    script += "1 14\n";
    script += "BEGIN\n";
    script += "    0x0000, 0x0001, 0x0001,         // reserved, icons, one image\n";
    script += "    0x2020, 0x0010, 0x0001, 0x0004, // 32 x 32, 16 colours, 1 plane, 4 bits a pixel\n";
    // The L makes the size a 32-bit value; without it the entry would be two bytes short and the
    // number misplaced.
    script += "    744L, 30001                     // bytes of the image, its number\n";
    script += "END\n";
    return script;
}

} // namespace assetgen
