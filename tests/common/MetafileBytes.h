#pragma once
// Windows metafiles written byte by byte for the tests: a 200 x 100 rectangle filled with one colour,
// as a plain WMF, a WMF with the placeable header, and an EMF. Colours are COLORREF (0x00BBGGRR).
#include <QByteArray>
#include <QtEndian>

namespace metafilebytes {

class Bytes {
public:
    Bytes& u16(quint16 v) { return raw(&v, 2); }
    Bytes& i16(qint16 v) { return raw(&v, 2); }
    Bytes& u32(quint32 v) { return raw(&v, 4); }
    Bytes& i32(qint32 v) { return raw(&v, 4); }
    Bytes& add(const QByteArray& b) { data += b; return *this; }
    QByteArray data;

private:
    template <class T>
    Bytes& raw(T* v, int n)
    {
        const T le = qToLittleEndian(*v);
        data.append(reinterpret_cast<const char*>(&le), n);
        return *this;
    }
};

// A 200 x 100 rectangle filled with `colorRef` (0x00BBGGRR).
inline QByteArray wmfRecords(quint32 colorRef)
{
    Bytes r;
    r.u32(5).u16(0x020B).i16(0).i16(0);      // window origin
    r.u32(5).u16(0x020C).i16(100).i16(200);  // window extent
    r.u32(7).u16(0x02FC).u16(0).u32(colorRef).u16(0); // solid brush
    r.u32(4).u16(0x012D).u16(0);             // select it
    r.u32(7).u16(0x041B).i16(100).i16(200).i16(0).i16(0); // rectangle
    r.u32(3).u16(0x0000);                    // end
    return r.data;
}

inline QByteArray plainWmf(quint32 colorRef)
{
    const QByteArray records = wmfRecords(colorRef);
    Bytes h;
    h.u16(1).u16(9).u16(0x0300).u32((18 + records.size()) / 2).u16(1).u32(7).u16(0);
    return h.data + records;
}

inline QByteArray placeableWmf(quint32 colorRef)
{
    Bytes p;
    p.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(200).i16(100).u16(1440).u32(0);
    quint16 check = 0;
    for (int i = 0; i < p.data.size(); i += 2) check ^= qFromLittleEndian<quint16>(p.data.constData() + i);
    p.u16(check);
    return p.data + plainWmf(colorRef);
}

inline QByteArray emf(quint32 colorRef)
{
    Bytes body;
    body.u32(39).u32(24).u32(1).u32(0).u32(colorRef).u32(0); // brush 1
    body.u32(37).u32(12).u32(1);                              // select it
    body.u32(43).u32(24).i32(0).i32(0).i32(200).i32(100);     // rectangle
    body.u32(14).u32(20).u32(0).u32(16).u32(20);              // end
    Bytes h;
    h.u32(1).u32(88).i32(0).i32(0).i32(199).i32(99).i32(0).i32(0).i32(2000).i32(1000);
    h.u32(0x464D4520).u32(0x10000).u32(88 + body.data.size()).u32(5).u16(2).u16(0);
    h.u32(0).u32(0).u32(0).i32(1000).i32(1000).i32(100).i32(100);
    return h.data + body.data;
}

} // namespace metafilebytes
