#include "TimidityConfig.h"

#include "FilePath.h"
#include "PlatformText.h"
#include "RecordIO.h"
#include "RunTime.h"

#include <cctype>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace plat {

namespace {

namespace fs = std::filesystem;

// All the files together; the configurations of the large instrument sets
// run to a few hundred kilobytes.
constexpr size_t kMaxConfigBytes = size_t{4} << 20;
// Timidity's own limit on nested "source" lines.
constexpr int kMaxSourceDepth = 50;
// Timidity reads at most 1023 characters at a time, the end of line among
// them, and takes up to ten words of a line.
constexpr size_t kLineRead = 1023;
constexpr size_t kMaxWords = 10;

bool IsGap(char c) {
    return c == ' ' || c == '\t' || c == '\xA0';
}

bool IsRegularFile(const fs::path& file) {
    struct stat st;
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The lines as Timidity reads them: a long line comes in pieces, and a NUL
// ends a line's text.
std::vector<std::string_view> ConfigLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t n = 0;
        bool ended = false;
        while (n < kLineRead && at + n < text.size()) {
            const char c = text[at + n++];
            if (c == '\n' || c == '\r') {
                ended = true;
                break;
            }
        }
        std::string_view line = text.substr(at, ended ? n - 1 : n);
        at += n;
        lines.push_back(line.substr(0, line.find('\0')));
    }
    return lines;
}

struct TWord {
    std::string_view Text;
    size_t End; // just past the word (or its closing quote) in the line
};

// The words of a line as Timidity splits them. Nothing for a blank line or
// a comment, and for quotes that Timidity refuses: such a line is kept as it
// is, for Timidity to refuse the configuration as it would have.
std::vector<TWord> LineWords(std::string_view line) {
    size_t i = 0;
    auto skipGaps = [&] {
        while (i < line.size() && IsGap(line[i])) ++i;
    };
    auto plainWord = [&] {
        const size_t start = i;
        while (i < line.size() && !IsGap(line[i])) ++i;
        return TWord{line.substr(start, i - start), i};
    };
    skipGaps();
    TWord first = plainWord();
    if (first.Text == "#extension") {
        skipGaps();
        first = plainWord();
    }
    if (first.Text.empty() || first.Text[0] == '#') return {};
    std::vector<TWord> words{first};
    while (words.size() < kMaxWords) {
        skipGaps();
        if (i >= line.size() || line[i] == '#') break;
        const char quote = line[i];
        if (quote == '"' || quote == '\'') {
            const size_t close = line.find(quote, i + 1);
            if (close == std::string_view::npos) return {};
            if (close + 1 < line.size() && !IsGap(line[close + 1])) return {};
            const std::string_view inside = line.substr(i + 1, close - i - 1);
            if (inside.find(quote == '"' ? '\'' : '"') != std::string_view::npos) return {};
            words.push_back({inside, close + 1});
            i = close + 1;
        } else {
            const TWord word = plainWord();
            if (word.Text.find_first_of("\"'") != std::string_view::npos) return {};
            words.push_back(word);
        }
    }
    return words;
}

class TBuilder {
public:
    explicit TBuilder(const fs::path& config) {
        // Timidity looks in the configuration's own folder last.
        folders_.push_back(config.parent_path());
        Read(config, 0);
    }

    TTimidityConfig Result() const {
        TTimidityConfig config;
        for (const TLine& line : lines_) {
            if (line.Name.empty()) {
                config.Text += line.Text + "\n";
                continue;
            }
            bool found = false;
            const std::string file = Instrument(line.Name, found).string();
            // Timidity has no way to quote a quote, and cuts a longer line
            // (whose name it could not open anyway): the instrument is left out.
            if (file.find_first_of("\"'") != std::string::npos) continue;
            const std::string text = line.Text + " \"" + file + "\"" + line.Rest;
            if (text.size() > kLineRead) continue;
            config.Text += text + "\n";
            if (found) ++config.Instruments;
        }
        return config;
    }

private:
    struct TLine {
        std::string Text; // the line, or the words before an instrument's name
        std::string Name; // the instrument's name as written; empty for a kept line
        std::string Rest; // what follows the name
    };

    void Read(const fs::path& file, int depth) {
        if (depth >= kMaxSourceDepth)
            throw ECorvelaError(rtl::msg::DamagedFile(file, rtl::msg::Gb("source 嵌套过深")));
        const std::vector<uint8_t> bytes = rtl::ReadWholeFile(file, budget_);
        budget_ -= bytes.size();
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Each file starts without a bank, and a sourced file's banks end
        // with it: Timidity keeps the bank per file.
        std::string bank;
        for (const std::string_view line : ConfigLines(text)) {
            const std::vector<TWord> words = LineWords(line);
            const std::string_view key = words.size() >= 2 ? words[0].Text : std::string_view();
            if (key == "dir") {
                // A relative folder is taken from the configuration's folder,
                // never from the current one.
                for (size_t k = 1; k < words.size(); ++k)
                    folders_.push_back(file.parent_path() / words[k].Text);
            } else if (key == "source") {
                for (size_t k = 1; k < words.size(); ++k) Read(Source(words[k].Text), depth + 1);
                if (!bank.empty()) lines_.push_back({bank, {}, {}});
            } else if ((key == "default" && words.size() == 2) ||
                       (!key.empty() && std::isdigit(static_cast<unsigned char>(key[0])))) {
                if (key != "default" && bank.empty())
                    throw ECorvelaError(
                        rtl::msg::DamagedFile(file, rtl::msg::Gb("乐器之前没有 bank 或 drumset")));
                lines_.push_back({std::string(key), std::string(words[1].Text),
                                  std::string(line.substr(words[1].End))});
            } else {
                if (key == "bank" || key == "drumset") bank = line;
                lines_.push_back({std::string(line), {}, {}});
            }
        }
    }

    // The folders latest first, as Timidity searches them.
    fs::path Along(const fs::path& name, bool (*there)(const fs::path&)) const {
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it)
            if (there(*it / name)) return *it / name;
        return {};
    }

    fs::path Source(std::string_view name) const {
        const fs::path given(name);
        if (given.is_absolute()) return given;
        fs::path file = Along(given, [](const fs::path& f) { return !rtl::FileMissing(f); });
        if (file.empty()) throw EInOutError(rtl::msg::FileNotFound(given), given);
        return file;
    }

    // The name as given, then with ".pat", each along the folders.
    fs::path Instrument(const std::string& name, bool& found) const {
        for (const char* ending : {"", ".pat"}) {
            const fs::path file(name + ending);
            const fs::path there = !file.is_absolute()   ? Along(file, IsRegularFile)
                                   : IsRegularFile(file) ? file
                                                         : fs::path();
            if (!there.empty()) {
                found = true;
                return there;
            }
        }
        // Not there now: where Timidity would look first.
        const fs::path given(name);
        return given.is_absolute() ? given : folders_.back() / given;
    }

    std::vector<fs::path> folders_;
    std::vector<TLine> lines_;
    size_t budget_ = kMaxConfigBytes;
};

} // namespace

TTimidityConfig AbsoluteTimidityConfig(const std::filesystem::path& config) {
    return TBuilder(config).Result();
}

} // namespace plat
