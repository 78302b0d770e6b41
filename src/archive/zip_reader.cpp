#include "archive/zip_reader.h"

#include "archive/entry_names.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace archive {

namespace {

constexpr std::size_t kChunk = std::size_t{64} * 1024;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::uint64_t kMaxComment = 0xFFFF;
constexpr std::uint64_t kRatioFloor = std::uint64_t{1} << 20;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

const char* const kNotZip = "O arquivo zip está vazio, truncado ou não é um arquivo zip.";
const char* const kCorrupt = "O diretório central do arquivo zip está corrompido.";
const char* const kSplit = "O arquivo zip está dividido em partes, o que não é aceito.";

[[noreturn]] void refuseEntry(std::string_view name, const std::string& why) {
    throw ArchiveError("A entrada \"" + printableName(name) + "\" do arquivo zip foi recusada: " + why + ".");
}

std::string utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

fs::path pathOf(std::string_view utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Little-endian fields read in order from a record; a record too short for
// them is a corrupt directory.
class Fields {
public:
    Fields(std::string_view record, std::size_t at = 0) : m_record(record), m_at(at) {}
    std::uint64_t take(std::size_t width) {
        if (m_at + width > m_record.size())
            throw ArchiveError(kCorrupt);
        std::uint64_t value = 0;
        for (std::size_t i = width; i-- > 0;)
            value = (value << 8) | static_cast<unsigned char>(m_record[m_at + i]);
        m_at += width;
        return value;
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
    std::uint64_t u64() { return take(8); }
    std::string_view bytes(std::size_t length) {
        if (m_at + length > m_record.size())
            throw ArchiveError(kCorrupt);
        m_at += length;
        return m_record.substr(m_at - length, length);
    }
    bool atEnd() const { return m_at == m_record.size(); }

private:
    std::string_view m_record;
    std::size_t m_at;
};

// The archive's time of an entry: local time in the DOS format, read as libzip
// and unzip read it.
std::time_t dosTime(std::uint16_t date, std::uint16_t time) {
    std::tm parts{};
    parts.tm_year = ((date >> 9) & 0x7F) + 80;
    parts.tm_mon = ((date >> 5) & 0xF) - 1;
    parts.tm_mday = date & 0x1F;
    parts.tm_hour = (time >> 11) & 0x1F;
    parts.tm_min = (time >> 5) & 0x3F;
    parts.tm_sec = (time & 0x1F) * 2;
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

// One central directory record, the sizes and offset from its zip64 field where it has one.
struct CentralRecord {
    std::uint16_t madeBy = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint32_t disk = 0;
    std::uint32_t externalAttributes = 0;
    std::uint64_t localOffset = 0;
    std::string name;
    std::uint64_t length = 0; // of the whole record
};

void applyZip64(CentralRecord& record, std::string_view extra) {
    Fields fields(extra);
    while (!fields.atEnd()) {
        const std::uint16_t id = fields.u16();
        Fields data(fields.bytes(fields.u16()));
        if (id != 1)
            continue;
        if (record.size == 0xFFFFFFFF)
            record.size = data.u64();
        if (record.compressedSize == 0xFFFFFFFF)
            record.compressedSize = data.u64();
        if (record.localOffset == 0xFFFFFFFF)
            record.localOffset = data.u64();
        if (record.disk == 0xFFFF)
            record.disk = data.u32();
    }
}

// The kind of file the external attributes state: from the Unix mode where the
// entry was made on Unix, and from the DOS attributes, which every writer fills.
enum class FileKind { Regular, Directory, Link, Device };

FileKind kindOf(std::uint16_t madeBy, std::uint32_t attributes) {
    constexpr std::uint32_t kDosDirectory = 0x10;
    constexpr std::uint32_t kDosReparsePoint = 0x400; // a link on NTFS
    constexpr int kUnixHost = 3;
    if (attributes & kDosReparsePoint)
        return FileKind::Link;
    if ((madeBy >> 8) == kUnixHost) {
        switch ((attributes >> 16) & 0170000) {
        case 0120000:
            return FileKind::Link;
        case 0040000:
            return FileKind::Directory;
        case 0020000: // character device
        case 0060000: // block device
        case 0010000: // FIFO
        case 0140000: // socket
            return FileKind::Device;
        default:
            break;
        }
    }
    return attributes & kDosDirectory ? FileKind::Directory : FileKind::Regular;
}

// Whether `size` unpacked from `compressed` grows more than `maxRatio` times, without overflowing.
bool pastRatio(std::uint64_t size, std::uint64_t compressed, std::uint64_t maxRatio) {
    return size > kRatioFloor && (maxRatio == 0 || compressed <= (size - 1) / maxRatio);
}

// Names seen so far, as Windows would see them, so that no two entries land on one file.
class NameClashes {
public:
    void add(const std::string& name) {
        if (!m_names.insert(name).second)
            refuseEntry(name, "o nome aparece mais de uma vez");
        const bool directory = name.ends_with('/');
        const std::string path = foldedName(directory ? name.substr(0, name.size() - 1) : name);
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            const auto file = m_files.find(path.substr(0, slash));
            if (file != m_files.end())
                refuseEntry(name, "o nome usa como pasta o arquivo \"" + printableName(file->second) + "\"");
        }
        const auto file = m_files.find(path);
        if (file != m_files.end())
            refuseEntry(name, "no Windows, que não distingue maiúsculas de minúsculas, o nome é o mesmo de \"" +
                                  printableName(file->second) + "\"");
        if (directory) {
            const auto [other, added] = m_explicitFolders.emplace(path, name);
            if (!added)
                refuseEntry(name, "no Windows, que não distingue maiúsculas de minúsculas, o nome é o mesmo de \"" +
                                      printableName(other->second) + "\"");
        } else {
            const auto folder = m_folders.find(path);
            if (folder != m_folders.end())
                refuseEntry(name, "o nome é também a pasta de \"" + printableName(folder->second) + "\"");
            m_files.emplace(path, name);
        }
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            m_folders.emplace(path.substr(0, slash), name);
        if (directory)
            m_folders.emplace(path, name);
    }

private:
    std::set<std::string> m_names;
    std::map<std::string, std::string> m_files;           // folded path -> entry
    std::map<std::string, std::string> m_folders;         // folded path -> first entry inside or naming it
    std::map<std::string, std::string> m_explicitFolders; // folded path -> directory entry
};

struct Inflater {
    z_stream stream{};
    Inflater() {
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

} // namespace

class ZipReader::Bytes {
public:
    virtual ~Bytes() = default;
    virtual std::uint64_t size() const = 0;
    // Exactly `length` bytes from `offset`, which the caller has checked lie within size().
    virtual void readAt(std::uint64_t offset, unsigned char* out, std::size_t length) const = 0;

    std::string text(std::uint64_t offset, std::size_t length) const {
        std::string bytes(length, '\0');
        readAt(offset, reinterpret_cast<unsigned char*>(bytes.data()), length);
        return bytes;
    }
};

namespace {

class FileBytes : public ZipReader::Bytes {
public:
    explicit FileBytes(const fs::path& file) {
        std::error_code error;
        if (fs::is_regular_file(file, error))
            m_size = fs::file_size(file, error);
        if (!error)
            m_stream.open(file, std::ios::binary);
        if (error || !m_stream)
            throw ArchiveError("Não foi possível abrir o arquivo zip \"" + printableName(utf8Of(file)) + "\".");
    }
    std::uint64_t size() const override { return m_size; }
    void readAt(std::uint64_t offset, unsigned char* out, std::size_t length) const override {
        m_stream.clear();
        m_stream.seekg(static_cast<std::streamoff>(offset));
        m_stream.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(length));
        if (static_cast<std::size_t>(m_stream.gcount()) != length)
            throw ArchiveError("Não foi possível ler o arquivo zip: ele mudou ou o disco falhou durante a leitura.");
    }

private:
    mutable std::ifstream m_stream;
    std::uint64_t m_size = 0;
};

class MemoryBytes : public ZipReader::Bytes {
public:
    explicit MemoryBytes(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t size() const override { return m_bytes.size(); }
    void readAt(std::uint64_t offset, unsigned char* out, std::size_t length) const override {
        std::copy_n(m_bytes.data() + offset, length, out);
    }

private:
    std::string m_bytes;
};

CentralRecord readCentralRecord(const ZipReader::Bytes& bytes, std::uint64_t at, std::uint64_t directoryEnd) {
    if (directoryEnd - at < kCentralSize)
        throw ArchiveError(kCorrupt);
    const std::string headerBytes = bytes.text(at, kCentralSize);
    Fields header(headerBytes);
    CentralRecord record;
    if (header.u32() != kCentralSignature)
        throw ArchiveError(kCorrupt);
    record.madeBy = header.u16();
    header.u16(); // version needed
    record.flags = header.u16();
    record.method = header.u16();
    record.time = header.u16();
    record.date = header.u16();
    record.crc = header.u32();
    record.compressedSize = header.u32();
    record.size = header.u32();
    const std::uint16_t nameLength = header.u16();
    const std::uint16_t extraLength = header.u16();
    const std::uint16_t commentLength = header.u16();
    record.disk = header.u16();
    header.u16(); // internal attributes
    record.externalAttributes = header.u32();
    record.localOffset = header.u32();
    record.length = kCentralSize + nameLength + extraLength + commentLength;
    if (directoryEnd - at < record.length)
        throw ArchiveError(kCorrupt);
    record.name = bytes.text(at + kCentralSize, nameLength);
    applyZip64(record, bytes.text(at + kCentralSize + nameLength, extraLength));
    return record;
}

// The entry `record` describes, once it passes every rule; `total` adds up the sizes stated so far.
EntryInfo checkedEntry(const CentralRecord& record, const ReadLimits& limits, NameClashes& clashes,
                       std::uint64_t& total) {
    const std::string& name = record.name;
    if (std::optional<std::string> fault = entryNameFault(name))
        refuseEntry(name, *fault);
    constexpr std::uint16_t kEncrypted = 1u << 0;
    constexpr std::uint16_t kStrongEncryption = 1u << 6;
    constexpr std::uint16_t kAesMethod = 99;
    if ((record.flags & (kEncrypted | kStrongEncryption)) || record.method == kAesMethod)
        refuseEntry(name, "está criptografada");
    if (record.method != kStored && record.method != kDeflated)
        refuseEntry(name, "usa um método de compressão desconhecido (" + std::to_string(record.method) + ")");
    if (record.disk != 0)
        throw ArchiveError(kSplit);
    const bool directory = name.ends_with('/');
    switch (kindOf(record.madeBy, record.externalAttributes)) {
    case FileKind::Link:
        refuseEntry(name, "é um link simbólico");
    case FileKind::Device:
        refuseEntry(name, "é um dispositivo ou outro arquivo especial");
    case FileKind::Directory:
        if (!directory)
            refuseEntry(name, "é uma pasta cujo nome não termina em \"/\"");
        break;
    case FileKind::Regular:
        break;
    }
    if (directory && record.size != 0)
        refuseEntry(name, "é uma pasta mas declara conteúdo");
    if (record.method == kStored && record.compressedSize != record.size)
        refuseEntry(name, "não está compactada mas declara dois tamanhos diferentes");
    if (record.size > limits.maxEntrySize)
        refuseEntry(name, "declara " + std::to_string(record.size) + " bytes, acima do limite de " +
                              std::to_string(limits.maxEntrySize) + " por entrada");
    if (pastRatio(record.size, record.compressedSize, limits.maxRatio))
        refuseEntry(name, "se expandiria mais de " + std::to_string(limits.maxRatio) + " vezes, como uma bomba zip");
    if (record.size > limits.maxTotalSize - total)
        throw ArchiveError("O arquivo zip declara mais de " + std::to_string(limits.maxTotalSize) +
                           " bytes descompactados, acima do limite.");
    total += record.size;
    clashes.add(name);
    return {name, record.size, record.compressedSize, record.crc, dosTime(record.date, record.time)};
}

} // namespace

struct ZipReader::Layout {
    std::uint64_t localOffset = 0;
    std::uint16_t method = 0;
    bool directory = false;
};

ZipReader::ZipReader(const fs::path& archivePath, ReadLimits limits)
    : ZipReader(std::make_unique<FileBytes>(archivePath), limits) {}

ZipReader ZipReader::fromBytes(std::string bytes, ReadLimits limits) {
    return ZipReader(std::make_unique<MemoryBytes>(std::move(bytes)), limits);
}

ZipReader::ZipReader(std::unique_ptr<Bytes> bytes, ReadLimits limits) : m_bytes(std::move(bytes)), m_limits(limits) {
    readDirectory();
}

ZipReader::~ZipReader() = default;
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;

const std::vector<EntryInfo>& ZipReader::entries() const {
    return m_entries;
}

std::optional<std::size_t> ZipReader::find(std::string_view name) const {
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [name](const EntryInfo& entry) { return entry.name == name; });
    if (found == m_entries.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - m_entries.begin());
}

void ZipReader::readDirectory() {
    const std::uint64_t size = m_bytes->size();
    if (size < kEndSize)
        throw ArchiveError(kNotZip);
    // The end record is the last one whose comment runs exactly to the end of the file.
    const std::uint64_t tailStart = size > kEndSize + kMaxComment ? size - kEndSize - kMaxComment : 0;
    const std::string tail = m_bytes->text(tailStart, static_cast<std::size_t>(size - tailStart));
    std::size_t endAt = tail.size() - kEndSize + 1;
    while (endAt-- > 0) {
        Fields probe(tail, endAt);
        if (probe.u32() == kEndSignature && Fields(tail, endAt + 20).u16() == tail.size() - endAt - kEndSize)
            break;
    }
    if (endAt == static_cast<std::size_t>(-1))
        throw ArchiveError(kNotZip);
    Fields end(tail, endAt + 4);
    std::uint64_t disk = end.u16();
    std::uint64_t directoryDisk = end.u16();
    std::uint64_t entriesHere = end.u16();
    std::uint64_t entries = end.u16();
    std::uint64_t directorySize = end.u32();
    std::uint64_t directoryOffset = end.u32();
    std::uint64_t directoryEnd = tailStart + endAt;
    if (entries == 0xFFFF || entriesHere == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
        // Zip64: the locator just before the end record points at the larger end record.
        if (directoryEnd < kZip64LocatorSize)
            throw ArchiveError(kCorrupt);
        const std::string locatorBytes = m_bytes->text(directoryEnd - kZip64LocatorSize, kZip64LocatorSize);
        Fields locator(locatorBytes);
        if (locator.u32() != kZip64LocatorSignature)
            throw ArchiveError(kCorrupt);
        disk = locator.u32();
        const std::uint64_t recordOffset = locator.u64();
        if (recordOffset > directoryEnd - kZip64LocatorSize ||
            directoryEnd - kZip64LocatorSize - recordOffset < kZip64EndSize)
            throw ArchiveError(kCorrupt);
        const std::string recordBytes = m_bytes->text(recordOffset, kZip64EndSize);
        Fields record(recordBytes);
        if (record.u32() != kZip64EndSignature)
            throw ArchiveError(kCorrupt);
        record.bytes(8 + 2 + 2); // its size, the versions
        disk = std::max<std::uint64_t>(disk, record.u32());
        directoryDisk = record.u32();
        entriesHere = record.u64();
        entries = record.u64();
        directorySize = record.u64();
        directoryOffset = record.u64();
        directoryEnd = recordOffset;
    }
    if (disk != 0 || directoryDisk != 0 || entriesHere != entries)
        throw ArchiveError(kSplit);
    if (entries > m_limits.maxEntries)
        throw ArchiveError("O arquivo zip tem " + std::to_string(entries) + " entradas, acima do limite de " +
                           std::to_string(m_limits.maxEntries) + ".");
    // The directory fills the space up to the end record exactly, as every writer lays it out.
    if (directoryOffset > directoryEnd || directoryEnd - directoryOffset != directorySize ||
        entries > directorySize / kCentralSize)
        throw ArchiveError(kCorrupt);
    m_directoryOffset = directoryOffset;

    NameClashes clashes;
    std::uint64_t total = 0;
    std::uint64_t at = directoryOffset;
    for (std::uint64_t index = 0; index < entries; ++index) {
        const CentralRecord record = readCentralRecord(*m_bytes, at, directoryEnd);
        m_entries.push_back(checkedEntry(record, m_limits, clashes, total));
        m_layout.push_back({record.localOffset, record.method, record.name.ends_with('/')});
        at += record.length;
    }
    if (at != directoryEnd)
        throw ArchiveError(kCorrupt);
}

// Where entry `index`'s data begin, once its local header agrees with the
// central directory: tools that read the local header must see the same entry.
std::uint64_t ZipReader::dataOffset(std::size_t index) const {
    const EntryInfo& entry = m_entries.at(index);
    const Layout& layout = m_layout.at(index);
    const std::string mismatch = "o cabeçalho local não confere com o diretório central";
    if (layout.localOffset > m_directoryOffset || m_directoryOffset - layout.localOffset < kLocalSize)
        refuseEntry(entry.name, mismatch);
    const std::string headerBytes = m_bytes->text(layout.localOffset, kLocalSize);
    Fields header(headerBytes);
    const std::uint32_t signature = header.u32();
    header.u16(); // version needed
    const std::uint16_t flags = header.u16();
    const std::uint16_t method = header.u16();
    header.bytes(4 + 4 + 4 + 4); // time and date, CRC, sizes: data descriptors may hold them instead
    const std::uint16_t nameLength = header.u16();
    const std::uint16_t extraLength = header.u16();
    const std::uint64_t start = layout.localOffset + kLocalSize + nameLength + extraLength;
    if (signature != kLocalSignature || (flags & 1u) != 0 || method != layout.method || start > m_directoryOffset ||
        m_bytes->text(layout.localOffset + kLocalSize, nameLength) != entry.name)
        refuseEntry(entry.name, mismatch);
    if (m_directoryOffset - start < entry.compressedSize)
        refuseEntry(entry.name, "os dados passam do fim dos dados do arquivo zip");
    return start;
}

void ZipReader::read(std::size_t index, const std::function<void(std::span<const unsigned char>)>& sink) const {
    const EntryInfo& entry = m_entries.at(index);
    std::uint64_t at = dataOffset(index);
    std::uint64_t left = entry.compressedSize;
    std::vector<unsigned char> input(kChunk);
    const auto nextInput = [&] {
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, left));
        m_bytes->readAt(at, input.data(), length);
        at += length;
        left -= length;
        return std::span<const unsigned char>(input.data(), length);
    };
    auto crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
    const auto deliver = [&](std::span<const unsigned char> part) {
        crc = static_cast<std::uint32_t>(crc32(crc, part.data(), static_cast<uInt>(part.size())));
        if (!part.empty())
            sink(part);
    };

    if (m_layout.at(index).method == kStored) {
        while (left > 0)
            deliver(nextInput());
    } else {
        // A stream that would give more than it states is stopped one byte past the stated size.
        std::vector<unsigned char> output(kChunk);
        Inflater inflater;
        z_stream& stream = inflater.stream;
        std::uint64_t produced = 0;
        for (int result = Z_OK; result != Z_STREAM_END;) {
            if (stream.avail_in == 0) {
                if (left == 0)
                    refuseEntry(entry.name, "os dados compactados estão truncados");
                const std::span<const unsigned char> part = nextInput();
                stream.next_in = part.data();
                stream.avail_in = static_cast<uInt>(part.size());
            }
            const auto room = static_cast<uInt>(std::min<std::uint64_t>(kChunk, entry.size - produced + 1));
            stream.next_out = output.data();
            stream.avail_out = room;
            result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                refuseEntry(entry.name, "os dados compactados estão corrompidos");
            const std::size_t got = room - stream.avail_out;
            produced += got;
            if (produced > entry.size)
                refuseEntry(entry.name, "tem mais bytes do que declara");
            deliver({output.data(), got});
        }
        if (produced != entry.size)
            refuseEntry(entry.name, "tem menos bytes do que declara");
        if (left != 0 || stream.avail_in != 0)
            refuseEntry(entry.name, "declara mais bytes compactados do que usa");
    }
    if (crc != entry.crc)
        refuseEntry(entry.name, "os dados não conferem com o CRC declarado");
}

std::string ZipReader::readAll(std::size_t index) const {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(m_entries.at(index).size));
    read(index, [&bytes](std::span<const unsigned char> part) { bytes.append(part.begin(), part.end()); });
    return bytes;
}

void ZipReader::extractTo(std::size_t index, const fs::path& file) const {
    std::error_code error;
    if (m_layout.at(index).directory) {
        if (!fs::create_directories(file, error) && error)
            throw ArchiveError("Não foi possível criar a pasta \"" + printableName(utf8Of(file)) + "\".");
        return;
    }
    const std::string written = "Não foi possível gravar o arquivo \"" + printableName(utf8Of(file)) + "\".";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw ArchiveError(written);
    try {
        read(index, [&](std::span<const unsigned char> part) {
            out.write(reinterpret_cast<const char*>(part.data()), static_cast<std::streamsize>(part.size()));
            if (!out)
                throw ArchiveError(written);
        });
        out.close();
        if (!out)
            throw ArchiveError(written);
    } catch (...) {
        out.close();
        fs::remove(file, error);
        throw;
    }
}

void ZipReader::extractAll(const fs::path& folder) const {
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error))
        throw ArchiveError("Não foi possível criar a pasta \"" + printableName(utf8Of(folder)) + "\".");
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        const std::string& name = m_entries[index].name;
        const std::string_view path =
            m_layout[index].directory ? std::string_view(name).substr(0, name.size() - 1) : std::string_view(name);
        // Each folder on the way is made here, or is one already there and no link.
        fs::path target = folder;
        for (std::size_t start = 0;;) {
            const std::size_t slash = path.find('/', start);
            target /= pathOf(path.substr(start, slash - start));
            if (slash == std::string_view::npos)
                break;
            start = slash + 1;
            const fs::file_status status = fs::symlink_status(target, error);
            if (status.type() == fs::file_type::not_found)
                fs::create_directory(target, error);
            else if (status.type() != fs::file_type::directory)
                refuseEntry(name, "na pasta de destino há um link ou arquivo onde deveria haver uma pasta");
        }
        const fs::file_status status = fs::symlink_status(target, error);
        if (m_layout[index].directory && status.type() == fs::file_type::directory)
            continue;
        if (status.type() != fs::file_type::not_found)
            refuseEntry(name, "já existe na pasta de destino");
        extractTo(index, target);
    }
}

} // namespace archive
