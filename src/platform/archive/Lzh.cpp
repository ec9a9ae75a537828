/*
 * Unpacks an LZH archive held in memory into a list of ArchiveMember values through libarchive,
 * with a cap on the total unpacked size. The archive handle is owned by a unique_ptr whose
 * ArchiveFree deleter releases it on every exit, including throws. Headers are read in order. Only
 * regular files have their data read, in 64 KiB chunks, each checked against the cap before it is
 * appended. Any failure goes through fail, which throws, so a caller gets either every member or
 * an exception.
 */
#include "platform/archive/Lzh.h"

#include "platform/Error.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace koravel {

namespace {

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};

// With a null archive no library message is added. That form is used for allocation failure and
// for the size cap, where libarchive has nothing to say.
[[noreturn]] void fail(archive* a, const QString& what) {
    const char* why = a ? archive_error_string(a) : nullptr;
    throw Error(QStringLiteral("ReadLzh"), kErrGeneral,
                QStringLiteral("更新ファイルを解凍できません（%1%2）。")
                    .arg(what, why ? QStringLiteral(": ") + QString::fromLocal8Bit(why) : QString()));
}

QString entryPath(archive_entry* e) {
    // The UTF-8 name comes first, then the raw name read as local 8-bit, then an empty path when
    // neither exists.
    if (const char* utf8 = archive_entry_pathname_utf8(e))
        return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(e))
        return QString::fromLocal8Bit(raw);
    return {};
}

}  // namespace

std::vector<ArchiveMember> ReadLzh(const QByteArray& bytes, qint64 unpackedLimit) {
    std::unique_ptr<archive, ArchiveFree> a(archive_read_new());
    if (!a)
        fail(nullptr, QStringLiteral("メモリ不足"));
    archive_read_support_format_lha(a.get());
    // Names in LZH archives from Japanese archivers are in code page 932.
    archive_read_set_options(a.get(), "lha:hdrcharset=CP932");
    if (archive_read_open_memory(a.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
        fail(a.get(), QStringLiteral("形式"));

    std::vector<ArchiveMember> members;
    qint64 unpacked = 0;
    // `unpacked` never exceeds the limit, so limit minus unpacked is at least 0 and cannot
    // overflow. With limit 100 and 90 already unpacked, a 20-byte chunk fails because 20 > 10.
    const auto checkRoomFor = [&](qint64 size) {
        if (size > unpackedLimit - unpacked)
            fail(nullptr, QStringLiteral("展開後の大きさが上限を超えます"));
    };
    for (;;) {
        archive_entry* e = nullptr;
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK)
            fail(a.get(), QStringLiteral("見出し"));
        ArchiveMember m;
        m.path = entryPath(e);
        m.mode = unsigned(archive_entry_perm(e));
        switch (archive_entry_filetype(e)) {
        case AE_IFREG: m.kind = ArchiveMember::Kind::File; break;
        case AE_IFDIR: m.kind = ArchiveMember::Kind::Folder; break;
        case AE_IFLNK: m.kind = ArchiveMember::Kind::Link; break;
        default: m.kind = ArchiveMember::Kind::Other; break;
        }
        // A symlink target is kept whatever the entry type; a hard link is marked Link below but
        // gets no linkTarget.
        if (const char* target = archive_entry_symlink_utf8(e))
            m.linkTarget = QString::fromUtf8(target);
        if (archive_entry_hardlink(e))
            m.kind = ArchiveMember::Kind::Link;
        // Folders, links and other kinds are kept with empty data.
        if (m.kind == ArchiveMember::Kind::File) {
            // The size the header states is checked first, then what the member
            // really unpacks to, as it comes.
            if (archive_entry_size_is_set(e))
                checkRoomFor(archive_entry_size(e));
            char buffer[65536];
            for (;;) {
                const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
                // A read error names the member's path in the message.
                if (n < 0)
                    fail(a.get(), m.path);
                if (n == 0)
                    break;
                checkRoomFor(n);
                unpacked += n;
                m.data.append(buffer, qsizetype(n));
            }
        }
        members.push_back(std::move(m));
    }
    // An archive with no member at all is as good as no archive.
    if (members.empty())
        fail(a.get(), QStringLiteral("空の書庫"));
    return members;
}

}  // namespace koravel
