/*
 * On Linux with glibc, works out which whole pages of its own library hold the dynamic loader's
 * tables, and drops them from memory on request. The search goes from the loaded program headers
 * to the dynamic section, then to table addresses and sizes, and ends in page-aligned ranges.
 * Those ranges are computed on first use and shared by the size, listing, residency and release
 * functions, so all of them speak of the same pages. On other platforms the same functions report
 * nothing and release nothing.
 */
#include "core/start_pages.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#if defined(__linux__) && defined(__GLIBC__)
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#endif

namespace core {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

// Half-open: `end` is the first address past the range.
struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

struct Library {
    // What the loader added to the file's virtual addresses; program header addresses need it to
    // become real ones.
    std::uintptr_t bias = 0;
    const ElfW(Phdr)* headers = nullptr;
    int headerCount = 0;
    bool found = false;
};

int findOwnLibrary(dl_phdr_info* info, size_t, void* data) {
    auto* lib = static_cast<Library*>(data);
    // This function's own address picks the library: the loadable segment containing it belongs to
    // the binary this code was linked into, whatever its file name.
    const auto self = reinterpret_cast<std::uintptr_t>(&findOwnLibrary);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& h = info->dlpi_phdr[i];
        if (h.p_type != PT_LOAD) continue;
        const std::uintptr_t from = info->dlpi_addr + h.p_vaddr;
        if (self >= from && self < from + h.p_memsz) {
            lib->bias = info->dlpi_addr;
            lib->headers = info->dlpi_phdr;
            lib->headerCount = info->dlpi_phnum;
            lib->found = true;
            // Nonzero ends dl_iterate_phdr; 0 moves on to the next loaded object.
            return 1;
        }
    }
    return 0;
}

// The loader rewrites some entries of a loaded library's dynamic section to
// addresses; others stay offsets from the library's start.
std::uintptr_t address(const Library& lib, ElfW(Addr) value) {
    return value >= lib.bias ? std::uintptr_t(value) : lib.bias + value;
}

// The number of dynamic symbols, from the GNU hash table (the highest symbol
// any bucket's chain reaches).
std::uint32_t symbolCount(const std::uint32_t* hash, std::uintptr_t* hashEnd) {
    const std::uint32_t buckets = hash[0];
    const std::uint32_t offset = hash[1];
    const std::uint32_t bloomWords = hash[2];
    // The bloom filter words are address-sized, while the header, buckets and chains are 32-bit,
    // hence the two casts.
    const auto* bucket = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const ElfW(Addr)*>(hash + 4) + bloomWords);
    const std::uint32_t* chain = bucket + buckets;
    std::uint32_t last = 0;
    for (std::uint32_t b = 0; b < buckets; ++b) last = std::max(last, bucket[b]);
    // With every bucket empty there is no chain to walk; only the `offset` symbols that precede
    // the hashed ones exist.
    if (last < offset) {
        *hashEnd = reinterpret_cast<std::uintptr_t>(chain);
        return offset;
    }
    while ((chain[last - offset] & 1u) == 0) ++last;
    *hashEnd = reinterpret_cast<std::uintptr_t>(chain + (last - offset) + 1);
    // A set low bit ends a chain. With offset 10 and highest bucket start 14, an even chain[4] and
    // an odd chain[5] stop at symbol 15, so the count is 16 and the table ends after chain[5].
    return last + 1;
}

// The tables, each cut to whole pages inside one read-only loaded segment.
QList<Range> findLoaderTables() {
    Library lib;
    dl_iterate_phdr(findOwnLibrary, &lib);
    if (!lib.found) return {};
    const ElfW(Dyn)* dynamic = nullptr;
    QList<Range> readOnly;
    for (int i = 0; i < lib.headerCount; ++i) {
        const ElfW(Phdr)& h = lib.headers[i];
        if (h.p_type == PT_DYNAMIC) dynamic = reinterpret_cast<const ElfW(Dyn)*>(lib.bias + h.p_vaddr);
        // Writable segments are left out because dropping a private page loses its changes. The
        // file size bounds the range, so only bytes backed by the file count.
        if (h.p_type == PT_LOAD && (h.p_flags & PF_W) == 0 && (h.p_flags & PF_X) == 0)
            readOnly.append({lib.bias + h.p_vaddr, lib.bias + h.p_vaddr + h.p_filesz});
    }
    if (!dynamic) return {};
    std::uintptr_t rela = 0, relaSize = 0, symtab = 0, strtab = 0, strSize = 0, gnuHash = 0, versym = 0;
    for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
        case DT_RELA: rela = address(lib, d->d_un.d_ptr); break;
        case DT_RELASZ: relaSize = d->d_un.d_val; break;
        case DT_SYMTAB: symtab = address(lib, d->d_un.d_ptr); break;
        case DT_STRTAB: strtab = address(lib, d->d_un.d_ptr); break;
        case DT_STRSZ: strSize = d->d_un.d_val; break;
        case DT_GNU_HASH: gnuHash = address(lib, d->d_un.d_ptr); break;
        case DT_VERSYM: versym = address(lib, d->d_un.d_ptr); break;
        default: break;
        }
    }
    QList<Range> tables;
    if (rela && relaSize) tables.append({rela, rela + relaSize});
    if (strtab && strSize) tables.append({strtab, strtab + strSize});
    // The dynamic section gives no symbol count, so without the GNU hash table the symbol and
    // version tables are left out.
    if (gnuHash && symtab) {
        std::uintptr_t hashEnd = 0;
        const std::uint32_t count = symbolCount(reinterpret_cast<const std::uint32_t*>(gnuHash), &hashEnd);
        tables.append({gnuHash, hashEnd});
        tables.append({symtab, symtab + std::uintptr_t(count) * sizeof(ElfW(Sym))});
        if (versym) tables.append({versym, versym + std::uintptr_t(count) * sizeof(ElfW(Half))});
    }
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    QList<Range> out;
    for (const Range& t : tables) {
        const auto segment = std::find_if(readOnly.cbegin(), readOnly.cend(),
                                          [&](const Range& s) { return t.begin >= s.begin && t.end <= s.end; });
        // A table not wholly inside one read-only segment is skipped entirely.
        if (segment == readOnly.cend()) continue;
        // Begin rounds up and end rounds down, so neighbouring data on a shared page stays. With
        // 4096-byte pages, 0x1234–0x5678 becomes 0x2000–0x5000; 0x1100–0x1f00 would become
        // 0x2000–0x1000 and is dropped.
        const Range cut{(t.begin + page - 1) / page * page, t.end / page * page};
        if (cut.end > cut.begin) out.append(cut);
    }
    return out;
}

// Found once: reading the hash table again after its pages were released
// would bring them back.
const QList<Range>& loaderTables() {
    static const QList<Range> tables = findLoaderTables();
    return tables;
}

// The bytes of a range mapped in this process now (the kernel's page map of
// the process; a file's page in the system's cache but not mapped here does
// not count).
qint64 residentBytes(const Range& r) {
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    QFile map(QStringLiteral("/proc/self/pagemap"));
    // The page map holds 8 bytes per virtual page: address 0x7000 with 4096-byte pages is entry 7,
    // at byte 56. A failed open or seek counts as nothing resident.
    if (!map.open(QIODevice::ReadOnly) || !map.seek(qint64(r.begin / page) * 8)) return 0;
    const QByteArray entries = map.read(qint64((r.end - r.begin) / page) * 8);
    qint64 bytes = 0;
    for (qsizetype i = 0; i + 8 <= entries.size(); i += 8) {
        std::uint64_t entry = 0;
        std::memcpy(&entry, entries.constData() + i, 8);
        // Bit 63 marks a page as present in memory.
        if (entry >> 63) bytes += qint64(page);
    }
    return bytes;
}

}  // namespace

qint64 loaderTableBytes() {
    qint64 bytes = 0;
    for (const Range& r : loaderTables()) bytes += qint64(r.end - r.begin);
    return bytes;
}

QList<std::pair<quintptr, quintptr>> loaderTableRanges() {
    QList<std::pair<quintptr, quintptr>> out;
    for (const Range& r : loaderTables()) out.append({quintptr(r.begin), quintptr(r.end)});
    return out;
}

qint64 loaderTableResidentBytes() {
    qint64 bytes = 0;
    for (const Range& r : loaderTables()) bytes += residentBytes(r);
    return bytes;
}

StartPagesReleased releaseStartOnlyPages() {
    StartPagesReleased out;
    for (const Range& r : loaderTables()) {
        // Measured before the release, since afterwards these pages would no longer count as
        // resident. A second call therefore adds only what was touched in between.
        out.loaderTableBytes += residentBytes(r);
        madvise(reinterpret_cast<void*>(r.begin), r.end - r.begin, MADV_DONTNEED);
    }
    out.heapTrimmed = malloc_trim(0) == 1;
    return out;
}

#else

qint64 loaderTableBytes() { return 0; }
qint64 loaderTableResidentBytes() { return 0; }
QList<std::pair<quintptr, quintptr>> loaderTableRanges() { return {}; }
StartPagesReleased releaseStartOnlyPages() { return {}; }

#endif

}  // namespace core
