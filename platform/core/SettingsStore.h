// A small typed per-user settings store in place of a registry: keys named
// by backslash paths ("\Software\Corvela\"), each holding named values of
// two types, 32-bit numbers and binary blocks, that are read back with
// their type and length checked.
//
// Where it lives: $XDG_CONFIG_HOME/Corvela/ (an absolute XDG_CONFIG_HOME
// only; otherwise ~/.config/Corvela/). Each key is one file there, its path
// components as folders and the last one with ".key" added:
// "\Software\Corvela\" is Software/Corvela.key. Key components are letters,
// digits, "_", "-" and ".", not beginning with "."; other key paths cannot be
// opened.
//
// File format (text, one entry a line, lines end in LF; CR LF is accepted):
//
//     CorvelaSettings 1
//     Latitude=hex:8744e74a1857e63f
//     TimeZone=dword:00000008
//
// The first line is exactly "CorvelaSettings 1". Each further line is
// NAME=dword:XXXXXXXX (exactly eight hex digits, the number) or
// NAME=hex:HH... (an even number of hex digits, the bytes in order, at most
// 65,536 bytes). Names are 1..255 bytes 0x21..0x7E other than "=", compared
// without regard to ASCII letter case, as a registry does. The file is
// untrusted: a wrong first line, a line that does not parse, or a file over
// 1 MiB gives a key without those values (reading them fails); a later line
// for the same name replaces an earlier one. Files are written whole: each
// save goes to a temporary file in the same folder, renamed into place (in
// place where the folder refuses that, see WriteFileAtomic).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "RunTime.h"

// A write the settings store refused.
class ESettingsError : public ECorvelaError {
public:
    using ECorvelaError::ECorvelaError;
};

namespace rtl {

// The store's folder; empty when neither XDG_CONFIG_HOME nor HOME gives one.
std::filesystem::path SettingsFolder();

enum class SettingsType : uint32_t {
    Binary = 3, // as REG_BINARY
    DWord = 4,  // as REG_DWORD
};

// One open key. Reads come from the key as it was opened plus this handle's
// own writes; each write is saved at once, or with the others of an update.
class SettingsKey {
public:
    SettingsKey() = default;
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;
    ~SettingsKey() { CloseKey(); }

    // Opens the key; with CanCreate a missing key is created. False when it
    // does not exist (and may not be created) or cannot be opened. A created
    // key reaches the disk with its first save, or empty when it is closed
    // without one.
    bool OpenKey(std::string_view Key, bool CanCreate);
    // Closes the key; writes of an unfinished update are dropped.
    void CloseKey();
    bool IsOpen() const { return open_; }

    // Type and length of a value; false when there is no such value.
    bool GetValueInfo(std::string_view Name, SettingsType& Type, size_t& Size) const;

    // True only for a binary value of exactly Size bytes, copied to Data.
    bool ReadBinary(std::string_view Name, uint8_t* Data, size_t Size) const;
    // True only for a 32-bit number.
    bool ReadDWord(std::string_view Name, uint32_t& Value) const;

    // Store the value, replacing one of the same name; raise ESettingsError
    // when the key is not open, the name or size is not allowed, or the file
    // cannot be written (the key file is then as it was).
    void WriteBinary(std::string_view Name, const uint8_t* Data, size_t Size);
    void WriteDWord(std::string_view Name, uint32_t Value);

    // Writes between BeginUpdate and EndUpdate are saved together by
    // EndUpdate, in one replace of the key's file: a save cut short leaves
    // the key as it was before or as it is after, never a mix. A refused
    // name or size still raises at its write. EndUpdate raises
    // ESettingsError when the file cannot be written; the handle then reads
    // as before BeginUpdate and the file is as it was.
    void BeginUpdate();
    void EndUpdate();

private:
    struct Value {
        std::string Name;
        SettingsType Type;
        std::vector<uint8_t> Data;
    };
    const Value* Find(std::string_view Name) const;
    void Put(std::string_view Name, SettingsType Type, std::vector<uint8_t> Data);
    void Write(std::string_view Name, SettingsType Type, std::vector<uint8_t> Data);
    // The whole key to its file; on failure the values go back to `before`.
    void Save(std::vector<Value> before);

    std::filesystem::path file_;
    std::vector<Value> values_;
    std::vector<Value> beforeUpdate_;
    bool open_ = false;
    bool updating_ = false;
    bool onDisk_ = false;    // the key's file exists
    bool saveTried_ = false; // a save was attempted (it may have failed)
};

} // namespace rtl
