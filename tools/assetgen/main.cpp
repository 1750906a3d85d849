// main.cpp: tarnwheel_assetgen <folder>: writes every picture, the sound and the resource script of the game.
#include "assets.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using assetgen::Bytes;

// Builds every asset in memory, then writes them one by one to the folder named on the command
// line. makeAssets pairs each file's bytes with the size they must come to; main checks that pair
// with expectSize before writeIfChanged compares the bytes with what is on disk. A wrong size or a
// failed write ends the run with status 1 and leaves the files handled before it in place.
struct AssetFile {
    std::string name;
    Bytes bytes;
    std::size_t expectedSize;
};

std::vector<AssetFile> makeAssets()
{
    using assetgen::PieceColour;
    std::vector<AssetFile> files;
    auto addBmp = [&](std::string name, const assetgen::Image& image, std::size_t expectedSize) {
        files.push_back({std::move(name), assetgen::encodeBmp(image), expectedSize});
    };
    const std::pair<const char*, PieceColour> pieces[] = {
        {"piece_red.bmp", PieceColour::Red},       {"piece_blue.bmp", PieceColour::Blue},
        {"piece_yellow.bmp", PieceColour::Yellow}, {"piece_green.bmp", PieceColour::Green},
        {"piece_purple.bmp", PieceColour::Purple}, {"piece_ltblue.bmp", PieceColour::LightBlue},
        {"piece_black.bmp", PieceColour::Black},   {"piece_white.bmp", PieceColour::White},
    };
    // A row of 25 pixels takes 75 bytes, padded to 76; 25 rows make 1,900, and 54 header bytes
    // plus two trailing ones give 1,956.
    for (const auto& [name, colour] : pieces)
        addBmp(name, assetgen::drawPiece(colour), 1956);
    addBmp("hole.bmp", assetgen::drawHole(), 1956);
    // Here 41 pixels take 123 bytes, padded to 124, so 25 rows and the same 56 extra bytes give
    // 3,156.
    addBmp("button_up.bmp", assetgen::drawButtonFace(false), 3156);
    addBmp("button_down.bmp", assetgen::drawButtonFace(true), 3156);
    // Frame 0 is the program icon, which the resource script carries as well.
    const Bytes programIcon = assetgen::encodeIcon(assetgen::drawIconFrame(0));
    for (int frame = 0; frame < 4; ++frame)
        files.push_back({"icon" + std::to_string(frame) + ".ico",
                         frame == 0 ? programIcon : assetgen::encodeIcon(assetgen::drawIconFrame(frame)),
                         assetgen::kIconFileSize});
    addBmp("splash.bmp", assetgen::drawSplash(), 518456);
    files.push_back({"popsound.wav", assetgen::makePopSound(), 3208});
    const std::string script = assetgen::makeResourceScript(programIcon);
    // The script is text with no fixed length, so it states its own size and passes the check
    // whatever it holds.
    files.push_back({"tarnwheel.rc", Bytes(script.begin(), script.end()), script.size()});
    return files;
}

// Files that already hold the right bytes are left alone, so that regenerating does not
// make the build embed them again.
bool writeIfChanged(const std::filesystem::path& path, const Bytes& bytes)
{
    {
        // The inner scope closes this stream before the same path is opened for truncation.
        std::ifstream existing(path, std::ios::binary);
        if (existing) {
            // Without the extra parentheses this line would declare a function.
            const Bytes old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
            if (old == bytes)
                return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        // The whole list exists before the first write, so an exception while making an asset
        // leaves existing files untouched.
        for (const AssetFile& file : makeAssets()) {
            assetgen::expectSize(file.bytes, file.expectedSize, file.name);
            if (!writeIfChanged(folder / file.name, file.bytes)) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (folder / file.name).c_str());
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
