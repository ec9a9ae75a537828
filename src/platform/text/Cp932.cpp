#include "platform/text/Cp932.h"

#include "platform/Error.h"

#include <cerrno>
#include <iconv.h>

namespace koravel {

namespace {

// One converter per direction and thread, reset before each use: a page decoded
// off the window's thread and the window's own conversions never wait for each other.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw Error(QStringLiteral("Cp932"), kErrGeneral, QStringLiteral("文字コード CP932 の変換を使えません。"));
    }
    ~Converter() { iconv_close(cd_); }

    // Converts `in`; on input it cannot take it writes `bad` and skips what `skipOf` says.
    QByteArray run(const char* data, size_t size, const QByteArray& bad, size_t (*skipOf)(const char*, size_t)) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        QByteArray out;
        out.resize(qsizetype(size * 2 + 16));
        char* inp = const_cast<char*>(data);
        size_t inLeft = size;
        char* outp = out.data();
        size_t outLeft = size_t(out.size());
        while (inLeft > 0) {
            if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) != size_t(-1))
                break;
            if (errno == E2BIG) {
                const auto used = outp - out.data();
                out.resize(out.size() * 2);
                outp = out.data() + used;
                outLeft = size_t(out.size() - used);
                continue;
            }
            // EILSEQ or EINVAL: an unconvertible or cut sequence.
            if (outLeft < size_t(bad.size())) {
                const auto used = outp - out.data();
                out.resize(out.size() * 2 + bad.size());
                outp = out.data() + used;
                outLeft = size_t(out.size() - used);
            }
            memcpy(outp, bad.constData(), size_t(bad.size()));
            outp += bad.size();
            outLeft -= size_t(bad.size());
            const size_t step = std::min(skipOf(inp, inLeft), inLeft);
            inp += step;
            inLeft -= step;
        }
        out.resize(outp - out.data());
        return out;
    }

private:
    iconv_t cd_;
};

Converter& toSjis() {
    thread_local Converter c("CP932", "UTF-16LE");
    return c;
}

Converter& fromSjis() {
    thread_local Converter c("UTF-16LE", "CP932");
    return c;
}

// One UTF-16 character: two code units for a surrogate pair.
size_t utf16Char(const char* at, size_t left) {
    const auto unit = [at](size_t i) { return char16_t(uchar(at[i]) | uchar(at[i + 1]) << 8); };
    if (left >= 4 && QChar::isHighSurrogate(unit(0)) && QChar::isLowSurrogate(unit(2)))
        return 4;
    return 2;
}

size_t oneByte(const char*, size_t) { return 1; }

}  // namespace

QByteArray ToCp932(const QString& text) {
    return toSjis().run(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2, QByteArray("?"), utf16Char);
}

QString FromCp932(const char* data, qsizetype size) {
    // Plain ASCII needs no converter.
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(data[i]) < 0x80;
    if (ascii)
        return QString::fromLatin1(data, size);
    static const QByteArray replacement("\xfd\xff", 2);  // U+FFFD in UTF-16LE
    const QByteArray utf16 = fromSjis().run(data, size_t(size), replacement, oneByte);
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

QString FromCp932(const QByteArray& bytes) { return FromCp932(bytes.constData(), bytes.size()); }

}  // namespace koravel
