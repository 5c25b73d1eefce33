// corvela_artgen: draws, composes and packs the planetarium's pictures,
// sounds, music and layout text. One command per output group:
//   collections <layout.txt> <kinds.csv> <folder>  LoadImg.rxf, Messia2.rxf
//   layout <layout.txt> <out>                      the layout text in CP936
//   music <out.mid>                                the background music
//   embedded <folder>                              sounds, cursors, splash,
//                                                  logo and their C++ table
//   sheet <layout.txt> <kinds.csv> <out.png>       contact sheet of pictures
#include "Audio.h"
#include "Collections.h"
#include "RecordIO.h"
#include "TextCodec.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace art;

namespace {

// Command-line driver that turns the layout text, the deep-sky kinds table and the built-in
// drawing and sound code into output files. main picks a branch from argv[1] and the exact
// argument count; any other combination prints usage and exits with 2. Branches that need the
// layout read it through ReadLayout, which converts UTF-8 to CP936 and parses it, throwing on
// failure. Files written as raw bytes go through Write, which creates missing parent folders
// first. Any std::exception is reported with the command name and gives exit 1.
void Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
    // A bare file name has no parent folder to create.
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    rtl::WriteFileAtomic(file, bytes);
}

// The string's bytes are written as they are; no encoding or line-end change happens here.
void WriteText(const fs::path& file, const std::string& s) {
    Write(file, std::vector<uint8_t>(s.begin(), s.end()));
}

Layout ReadLayout(const fs::path& utf8File) {
    // Parsed in CP936, the same encoding the layout command writes out.
    std::string gb = rtl::Utf8ToCp936(ReadText(utf8File));
    std::string err;
    auto layout = ParseLayoutText(gb, &err);
    if (!layout) throw std::runtime_error(utf8File.string() + ": " + err);
    return *layout;
}

int Usage() {
    std::fprintf(stderr, "usage: corvela_artgen collections|layout|music|embedded|sheet ...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication starts; the final 0 keeps any platform the caller already chose.
    // Offscreen lets the painting run with no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // Every command needs at least one argument after its name.
    if (argc < 3) return Usage();
    const std::string cmd = argv[1];
    try {
        if (cmd == "collections" && argc == 5) {
            Layout layout = ReadLayout(argv[2]);
            auto kinds = ReadDeepSkyKinds(ReadText(argv[3]));
            fs::path dir = argv[4];
            fs::create_directories(dir);
            ToRxf(LoadImgPictures(layout)).SaveToFile(dir / "LoadImg.rxf");
            ToRxf(MessiaPictures(kinds)).SaveToFile(dir / "Messia2.rxf");
        } else if (cmd == "layout" && argc == 4) {
            std::string text = ReadText(argv[2]);
            // Parsed only to validate: the result is dropped, and a bad text throws before any
            // file is written.
            ReadLayout(argv[2]); // refuse a text that breaks the columns
            // Checked before converting, so text with characters CP936 lacks is refused rather
            // than converted.
            if (!rtl::EncodableInCp936(text)) throw std::runtime_error("layout text is not CP936");
            std::string gb = rtl::Utf8ToCp936(text);
            // Windows line ends, as the text was written by hand there.
            std::string crlf;
            // Each \n gets a \r in front of it, so "a\nb" becomes "a\r\nb".
            for (char c : gb) {
                if (c == '\n') crlf += '\r';
                crlf += c;
            }
            WriteText(argv[3], crlf);
        } else if (cmd == "music" && argc == 3) {
            Write(argv[2], MakeMusicMidi());
        } else if (cmd == "embedded" && argc == 3) {
            fs::path dir = argv[2];
            std::vector<std::pair<std::string, std::vector<uint8_t>>> items;
            items.push_back({"Choose", MakeChooseWav()});
            items.push_back({"Click", MakeClickWav()});
            auto cursors = MakeCursors();
            for (const CursorImage& c : cursors) items.push_back({c.name, PngBytes(c.image)});
            items.push_back({"Splash", PngBytes(MakeSplash())});
            items.push_back({"AboutLogo", PngBytes(MakeAboutLogo())});
            // The file extension follows the name: Choose and Click are WAV sound data, and every
            // other item is PNG.
            for (const auto& [name, bytes] : items)
                Write(dir / (name + (name == "Choose" || name == "Click" ? ".wav" : ".png")),
                      bytes);
            // The generated source gets the same items in the same order, plus the cursor list.
            WriteText(dir / "EmbeddedResources.cpp", EmbeddedSource(items, cursors));
        } else if (cmd == "sheet" && argc == 5) {
            Layout layout = ReadLayout(argv[2]);
            auto kinds = ReadDeepSkyKinds(ReadText(argv[3]));
            fs::path out = argv[4];
            auto load = LoadImgPictures(layout);
            auto messia = MessiaPictures(kinds);
            // Brand pictures and cursors too, as one-pattern items.
            std::vector<Picture> brand;
            auto single = [&](const std::string& name, const QImage& img) {
                Picture p = MakePicture(name, img.width(), img.height());
                SetPattern(p, 0, img);
                brand.push_back(p);
            };
            single("Splash", MakeSplash());
            single("AboutLogo", MakeAboutLogo());
            for (const CursorImage& c : MakeCursors()) single(c.name, c.image);
            // For out a/b.png the sheets go to a/b-LoadImg.png, a/b-Messia2.png and a/b-Brand.png,
            // and the combined sheet goes to a/b.png itself.
            fs::path stem = out.parent_path() / out.stem();
            MakeContactSheet(load, "LoadImg.rxf")
                .save(QString::fromStdString(stem.string() + "-LoadImg.png"));
            MakeContactSheet(messia, "Messia2.rxf")
                .save(QString::fromStdString(stem.string() + "-Messia2.png"));
            MakeContactSheet(brand, "Splash, logo, cursors")
                .save(QString::fromStdString(stem.string() + "-Brand.png"));
            // The combined sheet lists the layout pictures first, then the deep-sky pictures, then
            // the brand items.
            std::vector<Picture> all = load;
            all.insert(all.end(), messia.begin(), messia.end());
            all.insert(all.end(), brand.begin(), brand.end());
            MakeContactSheet(all, "Corvela artwork").save(QString::fromStdString(out.string()));
        } else {
            return Usage();
        }
    } catch (const std::exception& e) {
        // Errors name the command, and exit 1 keeps failures apart from the usage exit of 2.
        std::fprintf(stderr, "corvela_artgen %s: %s\n", cmd.c_str(), e.what());
        return 1;
    }
    return 0;
}
