/*
 * Maps backslash key paths onto ".key" text files under the settings folder and keeps one open
 * key's values in memory. OpenKey parses the file into values_ and skips entries that do not
 * parse. Reads look values up by case-folded name. Each write puts the value into values_, then
 * Save rewrites the whole file through WriteFileAtomic and restores the earlier values when that
 * fails. BeginUpdate snapshots values_ so that EndUpdate saves once and can roll back; CloseKey
 * drops an unfinished update and writes a created but unsaved key.
 */
#include "SettingsStore.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "PlatformText.h"
#include "RecordIO.h"

namespace rtl {

namespace {

constexpr std::string_view Header = "CorvelaSettings 1";
constexpr size_t MaxFileSize = 1 << 20;
constexpr size_t MaxBinarySize = 65536;
constexpr size_t MaxNameSize = 255;

// A line is split at its first "=", so a name holding one would read back differently. A line
// break inside a name would end the entry.
bool ValidName(std::string_view name) {
    if (name.empty() || name.size() > MaxNameSize) return false;
    for (char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x21 || c > 0x7E || c == '=') return false;
    }
    return true;
}

bool ValidComponent(std::string_view part) {
    // A leading "." keeps out "." and "..", so no component climbs out of the settings folder.
    if (part.empty() || part[0] == '.') return false;
    for (char c : part)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// The key's file, or empty for a key path that names no file.
std::filesystem::path KeyFile(std::string_view key) {
    std::filesystem::path folder = SettingsFolder();
    if (folder.empty()) return {};
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Empty components are dropped. "\Software\Corvela\" splits into Software and Corvela, giving
    // <folder>/Software/Corvela.key; "\" alone gives no parts and no file.
    for (size_t i = 0; i <= key.size(); ++i) {
        if (i == key.size() || key[i] == '\\') {
            if (i > start) parts.push_back(key.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.empty()) return {};
    for (std::string_view p : parts)
        if (!ValidComponent(p)) return {};
    std::filesystem::path file = folder;
    for (size_t i = 0; i + 1 < parts.size(); ++i) file /= std::string(parts[i]);
    file /= std::string(parts.back()) + ".key";
    return file;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHex(std::string_view text, std::vector<uint8_t>& out) {
    // The length is checked before decoding: 131,072 hex digits (65,536 bytes) is the most that
    // passes.
    if (text.size() % 2 != 0 || text.size() / 2 > MaxBinarySize) return false;
    out.clear();
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

char HexChar(int v) {
    // Only the low four bits count, so a whole byte gives its low digit and byte >> 4 its high
    // one. Output is lower case; ParseHex reads either case.
    return "0123456789abcdef"[v & 15];
}

bool SameName(std::string_view a, std::string_view b) {
    return SameText(a, b);
}

ESettingsError TooLong(std::string_view name) {
    return ESettingsError(msg::Gb("设置值") + msg::Quoted(name) + msg::Gb("过长。"));
}

} // namespace

std::filesystem::path SettingsFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME or HOME is ignored, and with neither the empty path makes every
    // OpenKey fail.
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "Corvela";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::filesystem::path(home) / ".config" / "Corvela";
    return {};
}

bool SettingsKey::OpenKey(std::string_view Key, bool CanCreate) {
    // Any earlier key is closed first, so its unfinished update is dropped and a created key gets
    // its file.
    CloseKey();
    std::filesystem::path file = KeyFile(Key);
    if (file.empty()) return false;
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        if (!CanCreate) return false;
        std::filesystem::create_directories(file.parent_path(), ec);
        // create_directories also succeeds without creating anything when the folders exist, so
        // is_directory confirms the result.
        if (ec || !std::filesystem::is_directory(file.parent_path(), ec)) return false;
        file_ = std::move(file);
        open_ = true;
        // No file exists yet; onDisk_ false lets CloseKey or the first write create it.
        onDisk_ = false;
        return true;
    }
    if (status.type() != std::filesystem::file_type::regular) return false;

    // Read at most one byte past the limit: an oversized file holds no values.
    std::string text;
    try {
        std::vector<uint8_t> bytes = ReadFileStart(file, MaxFileSize + 1);
        text.assign(bytes.begin(), bytes.end());
    } catch (const EInOutError&) {
        return false;
    }
    const size_t got = text.size();

    values_.clear();
    // An oversized file still opens, with no values. onDisk_ is set, so the next save replaces it.
    if (got <= MaxFileSize) {
        std::string_view rest(text);
        bool first = true;
        bool headerOk = false;
        while (!rest.empty()) {
            size_t nl = rest.find('\n');
            std::string_view line = rest.substr(0, nl);
            rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (first) {
                headerOk = line == Header;
                first = false;
                if (!headerOk) break;
                continue;
            }
            size_t eq = line.find('=');
            // Lines without "=", with a bad name, or with a type other than dword: or hex: are
            // skipped one by one; later lines still count.
            if (eq == std::string_view::npos) continue;
            std::string_view name = line.substr(0, eq);
            std::string_view data = line.substr(eq + 1);
            if (!ValidName(name)) continue;
            std::vector<uint8_t> bytes;
            if (data.starts_with("dword:")) {
                data.remove_prefix(6);
                if (data.size() != 8 || !ParseHex(data, bytes)) continue;
                // The text is the number, most significant digit first.
                std::vector<uint8_t> le = {bytes[3], bytes[2], bytes[1], bytes[0]};
                Put(name, SettingsType::DWord, std::move(le));
            } else if (data.starts_with("hex:")) {
                data.remove_prefix(4);
                if (!ParseHex(data, bytes)) continue;
                Put(name, SettingsType::Binary, std::move(bytes));
            }
        }
    }
    file_ = std::move(file);
    open_ = true;
    onDisk_ = true;
    return true;
}

void SettingsKey::CloseKey() {
    // The update is undone before the save below, so its writes never reach a created key's file.
    if (open_ && updating_) values_ = std::move(beforeUpdate_);
    // saveTried_ keeps a key whose save already failed from being tried again. Errors are
    // swallowed because this also runs from the destructor.
    if (open_ && !onDisk_ && !saveTried_) {
        // A created key that nothing was saved into exists all the same.
        try {
            Save(values_);
        } catch (const ESettingsError&) {
        }
    }
    open_ = false;
    updating_ = false;
    onDisk_ = false;
    saveTried_ = false;
    values_.clear();
    beforeUpdate_.clear();
    file_.clear();
}

const SettingsKey::Value* SettingsKey::Find(std::string_view Name) const {
    for (const Value& v : values_)
        if (SameName(v.Name, Name)) return &v;
    return nullptr;
}

void SettingsKey::Put(std::string_view Name, SettingsType Type, std::vector<uint8_t> Data) {
    for (Value& v : values_)
        if (SameName(v.Name, Name)) {
            v.Type = Type;
            v.Data = std::move(Data);
            return;
        }
    values_.push_back(Value{std::string(Name), Type, std::move(Data)});
}

bool SettingsKey::GetValueInfo(std::string_view Name, SettingsType& Type, size_t& Size) const {
    const Value* v = open_ ? Find(Name) : nullptr;
    if (!v) return false;
    Type = v->Type;
    Size = v->Data.size();
    return true;
}

bool SettingsKey::ReadBinary(std::string_view Name, uint8_t* Data, size_t Size) const {
    const Value* v = open_ ? Find(Name) : nullptr;
    if (!v || v->Type != SettingsType::Binary || v->Data.size() != Size) return false;
    std::copy(v->Data.begin(), v->Data.end(), Data);
    return true;
}

bool SettingsKey::ReadDWord(std::string_view Name, uint32_t& Value) const {
    const SettingsKey::Value* v = open_ ? Find(Name) : nullptr;
    if (!v || v->Type != SettingsType::DWord || v->Data.size() != 4) return false;
    Value = static_cast<uint32_t>(v->Data[0]) | static_cast<uint32_t>(v->Data[1]) << 8 |
            static_cast<uint32_t>(v->Data[2]) << 16 | static_cast<uint32_t>(v->Data[3]) << 24;
    return true;
}

void SettingsKey::Write(std::string_view Name, SettingsType Type, std::vector<uint8_t> Data) {
    if (!open_) throw ESettingsError(msg::Gb("设置项未打开。"));
    if (!ValidName(Name))
        throw ESettingsError(msg::Gb("设置值名称") + msg::Quoted(Name) + msg::Gb("无效。"));
    if (Data.size() > MaxBinarySize) throw TooLong(Name);
    // Only once the key is on disk with the new value does it count as written.
    std::vector<Value> before = updating_ ? std::vector<Value>() : values_;
    Put(Name, Type, std::move(Data));
    if (!updating_) Save(std::move(before));
}

void SettingsKey::BeginUpdate() {
    if (!open_) throw ESettingsError(msg::Gb("设置项未打开。"));
    // Nested calls do not stack: the first snapshot stands and one EndUpdate ends the update.
    if (updating_) return;
    beforeUpdate_ = values_;
    updating_ = true;
}

void SettingsKey::EndUpdate() {
    if (!open_ || !updating_) return;
    // Cleared first, so after a failed Save the handle is out of the update with its snapshot
    // values, and CloseKey has nothing left to undo.
    updating_ = false;
    Save(std::move(beforeUpdate_));
    beforeUpdate_.clear();
}

void SettingsKey::Save(std::vector<Value> before) {
    std::string text = std::string(Header) + "\n";
    for (const Value& v : values_) {
        text += v.Name;
        if (v.Type == SettingsType::DWord) {
            text += "=dword:";
            // A DWord here always holds four bytes, since only the parser and WriteDWord make one.
            // It is written most significant byte first, the reverse of its storage.
            for (int i = 3; i >= 0; --i) {
                text += HexChar(v.Data[i] >> 4);
                text += HexChar(v.Data[i]);
            }
        } else {
            text += "=hex:";
            for (uint8_t b : v.Data) {
                text += HexChar(b >> 4);
                text += HexChar(b);
            }
        }
        text += '\n';
    }
    // Set before writing, so a failed attempt also counts and CloseKey does not retry it.
    saveTried_ = true;
    try {
        WriteFileAtomic(file_, std::vector<uint8_t>(text.begin(), text.end()));
        onDisk_ = true;
    } catch (const EInOutError& e) {
        values_ = std::move(before);
        throw ESettingsError(msg::Gb("无法保存设置：") + e.what());
    }
}

void SettingsKey::WriteBinary(std::string_view Name, const uint8_t* Data, size_t Size) {
    // Checked before copying, so an oversized block is refused without building a vector of it.
    if (Size > MaxBinarySize) throw TooLong(Name);
    Write(Name, SettingsType::Binary, std::vector<uint8_t>(Data, Data + Size));
}

void SettingsKey::WriteDWord(std::string_view Name, uint32_t Value) {
    // Stored least significant byte first: 8 becomes {08,00,00,00}.
    Write(Name, SettingsType::DWord,
          {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8),
           static_cast<uint8_t>(Value >> 16), static_cast<uint8_t>(Value >> 24)});
}

} // namespace rtl
