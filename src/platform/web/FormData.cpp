/*
 * Encodes and decodes application/x-www-form-urlencoded bodies over CP932 bytes. EncodeFormData
 * joins the pairs with "&" and encodes each side through EncodeFormComponent, and DecodeFormData
 * splits a body back into pairs in their order.
 */
#include "platform/web/Browser.h"

#include "platform/text/Cp932.h"

namespace koravel::web {

// Letters, digits and "*-._" pass unchanged, a blank becomes "+", and every other byte becomes "%"
// and two upper-case hex digits. For example, "a b&" gives "a+b%26", and a character that CP932
// writes in two bytes gives two escapes.
QByteArray EncodeFormComponent(const QString& text) {
    const QByteArray bytes = ToCp932(text);
    QByteArray out;
    out.reserve(bytes.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

QByteArray EncodeFormData(const FormPairs& pairs) {
    QByteArray out;
    for (const auto& [name, value] : pairs) {
        if (!out.isEmpty())
            out += '&';
        out += EncodeFormComponent(name) + '=' + EncodeFormComponent(value);
    }
    return out;
}

FormPairs DecodeFormData(const QByteArray& body) {
    FormPairs pairs;
    if (body.isEmpty())
        return pairs;
    const auto decode = [](QByteArray part) {
        // "+" becomes a blank before percent-decoding, so an encoded "%2B" still comes out as "+".
        part.replace('+', ' ');
        return FromCp932(QByteArray::fromPercentEncoding(part));
    };
    for (const QByteArray& field : body.split('&')) {
        const qsizetype eq = field.indexOf('=');
        if (eq < 0)
            pairs.append({decode(field), QString()});
        else
            pairs.append({decode(field.left(eq)), decode(field.mid(eq + 1))});
    }
    return pairs;
}
}  // namespace koravel::web
