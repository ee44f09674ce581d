#pragma once
// The class registry (HKEY_CLASSES_ROOT only): a tree of keys with named values, kept in one
// text file that every process reads afresh on each top-level operation.
//
// Keys are written as paths of names joined by backslashes ("CLSID\{...}\InprocServer32").
// Names compare without regard to ASCII case and keep the case they were created with. A
// name is 1 to 255 characters, none a backslash or a control character. Each key holds named
// values; the name "" is the key's default value. A value is a string or a 32-bit number.
//
// File format (UTF-8 text, one item a line, written sorted by name so equal trees give equal
// files):
//
//   ORVO REGISTRY 1                       the first line, always
//   ; comment                             blank lines and lines starting with ';' are skipped
//   [CLSID\{GUID}\InprocServer32]         a key; the lines below it, up to the next key, are
//   @="/usr/lib/orvo/viewer.ocx"          its default value
//   "ThreadingModel"="Apartment"          a named string value
//   "Count"=dword:0000002a                a named 32-bit number, 8 hexadecimal digits
//
// In quoted text, \\ \" \n \r \t and \xHH stand for a backslash, a quote, the control
// characters and any other byte below 0x20 (or 0x7F); every other byte stands for itself.
// Every key is written, empty ones included, each after its parent.
//
// A missing file is an empty registry. A file that breaks these rules is refused with
// REGDB_E_READREGDB (naming the file and line) and never overwritten. Writes replace the file
// atomically (a temporary file in the same folder, then rename) under an advisory lock on
// "<file>.lock", so concurrent writers never lose each other's changes and readers always see
// a whole file.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "com/export.h"

namespace com {

using RegistryValue = std::variant<std::string, std::uint32_t>;

struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// The registry in memory. Invalid key paths throw com::Error(E_INVALIDARG).
class ORVO_COM_API RegistryTree {
public:
    RegistryTree();
    ~RegistryTree();
    RegistryTree(const RegistryTree&);
    RegistryTree& operator=(const RegistryTree&);
    RegistryTree(RegistryTree&&) noexcept;
    RegistryTree& operator=(RegistryTree&&) noexcept;

    // Creates the key and any missing parents.
    void CreateKey(std::string_view key);
    // Creates the key if needed; name "" is the default value.
    void SetValue(std::string_view key, std::string_view name, RegistryValue value);
    std::optional<RegistryValue> GetValue(std::string_view key, std::string_view name) const;
    // A string value; nullopt when absent or a number.
    std::optional<std::string> GetString(std::string_view key, std::string_view name) const;
    // False when there was nothing to delete.
    bool DeleteValue(std::string_view key, std::string_view name);
    // Deletes the key with everything under it. False when it did not exist.
    bool DeleteKey(std::string_view key);
    // Names of the direct subkeys, sorted; "" lists the top-level keys. Empty when absent.
    std::vector<std::string> EnumKeys(std::string_view key) const;
    // Names of the key's values, sorted ("" for the default value).
    std::vector<std::string> EnumValues(std::string_view key) const;
    bool Exists(std::string_view key) const;  // "" (the root) always exists
    bool Empty() const;                       // no keys at all
    // Same keys, values and names (compared with their case).
    bool operator==(const RegistryTree& other) const;

    // The file format above. Parse throws com::Error(REGDB_E_READREGDB) naming `source` and
    // the line.
    std::string Serialize() const;
    static RegistryTree Parse(std::string_view text, std::string_view source = "registry");

    struct Node;  // opaque outside the registry's own files

private:
    Node* Find(std::string_view key) const;
    Node& FindOrCreate(std::string_view key);
    std::unique_ptr<Node> root_;
};

// Where the registry file lives: $ORVO_REGISTRY if set and not empty, else
// $XDG_DATA_HOME/orvo/registry, else $HOME/.local/share/orvo/registry. Read on each call.
ORVO_COM_API std::string RegistryPath();

// HKEY_CLASSES_ROOT in its file. Each call reads the file; each write reads, changes and
// replaces it as one step. Failures throw com::Error: REGDB_E_READREGDB (unreadable or
// corrupt file), REGDB_E_WRITEREGDB (the folder or file cannot be written), E_INVALIDARG.
class ORVO_COM_API Registry {
public:
    Registry();  // the file at RegistryPath(), resolved now
    explicit Registry(std::string path);

    const std::string& path() const { return path_; }

    void CreateKey(std::string_view key);
    void SetValue(std::string_view key, std::string_view name, RegistryValue value);
    std::optional<RegistryValue> GetValue(std::string_view key, std::string_view name) const;
    std::optional<std::string> GetString(std::string_view key, std::string_view name) const;
    bool DeleteValue(std::string_view key, std::string_view name);
    bool DeleteKey(std::string_view key);
    std::vector<std::string> EnumKeys(std::string_view key) const;
    std::vector<std::string> EnumValues(std::string_view key) const;
    bool Exists(std::string_view key) const;

    // The whole registry as it is now.
    RegistryTree Read() const;
    // Several changes as one step: reads the file under the write lock, runs `change`, and
    // writes the result only if `change` returns normally (so a throw leaves the file as it
    // was). The file is rewritten only when the tree changed.
    void Edit(const std::function<void(RegistryTree&)>& change);

private:
    std::string path_;
};

}  // namespace com
