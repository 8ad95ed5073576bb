#!/usr/bin/env python3
"""Writes the small Access files of the Access driver tests by patching two files of the shared
fixture folder (see README.md beside this script).

    make_fixtures.py SHARED_FIXTURES_DIR [OUT_DIR]

No Debian tool writes Access files, so the pages are laid out here by hand, following the published
notes on the Jet file format (the same layout libmdb reads):
- long-memo.mdb / memo-over-cap.mdb: test2V1997.mdb (Jet 3, 2 KB pages) with the memo
  MSP_PROJECTS.PROJ_PROP_AUTHOR moved to a chain of long-value pages appended to the file;
- linked-tables.mdb: accessLike.mdb (Jet 4, 4 KB pages) with two rows added to the catalogue:
  a table linked to another Access file and one linked through ODBC.
"""
import os
import struct
import sys

# The long memo: 12,500 numbered pieces of 8 characters, 100,000 in all; the test builds the same text.
LONG_MEMO = ''.join('%07d,' % i for i in range(12500)).encode('ascii')
# Declared length of the memo over the cap (4 MB and 100,000 bytes).
OVER_CAP_LENGTH = (4 << 20) + 100000
# Its two pieces, read in turn until the declared length is reached.
OVER_CAP_PIECES = (b'A' * 1000, b'B' * 1000)


def jet3_lval_page(rows):
    """A Jet 3 long-value page holding rows (each: next row pointer, then data)."""
    size = 2048
    page = bytearray(size)
    page[0:2] = b'\x01\x01'
    page[4:8] = b'LVAL'
    struct.pack_into('<H', page, 8, len(rows))
    end = size
    for i, (next_ptr, data) in enumerate(rows):
        row = struct.pack('<I', next_ptr) + data
        start = end - len(row)
        page[start:end] = row
        struct.pack_into('<H', page, 10 + 2 * i, start)
        end = start
    table_end = 10 + 2 * len(rows)
    assert end >= table_end, 'rows do not fit the page'
    struct.pack_into('<H', page, 2, end - table_end)  # free space
    return bytes(page)


def memo_files(shared):
    base = open(os.path.join(shared, 'mdb', 'test2V1997.mdb'), 'rb').read()
    assert len(base) % 2048 == 0
    first_new = len(base) // 2048
    # The memo's 12-byte reference in the record (page 50): 348 bytes on one long-value page (flag
    # 0x40) at page 49, row 0. A reference without flags points at a chain of pages instead.
    ref = 50 * 2048 + 1911
    assert base[ref:ref + 8] == struct.pack('<II', 348 | 0x40000000, 49 << 8), 'unexpected base file'

    chunk = 2048 - 12 - 4  # page header and one row pointer; the row's next pointer
    pieces = [LONG_MEMO[i:i + chunk] for i in range(0, len(LONG_MEMO), chunk)]
    pages = b''
    for i, piece in enumerate(pieces):
        next_ptr = (first_new + i + 1) << 8 if i + 1 < len(pieces) else 0
        pages += jet3_lval_page([(next_ptr, piece)])
    long_memo = bytearray(base + pages)
    long_memo[ref:ref + 8] = struct.pack('<II', len(LONG_MEMO), first_new << 8)

    # Over the cap: two rows on one page, each naming the other as the next piece. libmdb reads pieces
    # until the declared length is reached, so a 2 KB page stands for a memo of more than 4 MB.
    page = jet3_lval_page([((first_new << 8) | 1, OVER_CAP_PIECES[0]), ((first_new << 8) | 0, OVER_CAP_PIECES[1])])
    over_cap = bytearray(base + page)
    over_cap[ref:ref + 8] = struct.pack('<II', OVER_CAP_LENGTH, first_new << 8)
    return bytes(long_memo), bytes(over_cap)


def jet4_memo(text):
    """An inline Jet 4 memo value: 12-byte header with the inline flag, then UCS-2 text."""
    data = text.encode('utf-16-le')
    return struct.pack('<I', len(data) | 0x80000000) + bytes(8) + data


def jet4_catalogue_row(template, object_id, object_type, texts):
    """A catalogue (MSysObjects) row made from an existing table's row: its fixed columns with a new Id
    and Type, its owner, and the variable columns given by number (Name 0, Database 2, Connect 3,
    ForeignName 4). The columns are those of every Jet 4 catalogue: 17 columns, 11 of them variable;
    col_num of the variable ones is 2, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16."""
    num_cols = struct.unpack_from('<H', template, 0)[0]
    assert num_cols == 17
    bitmask = (num_cols + 7) // 8
    end = len(template) - 1
    num_var = struct.unpack_from('<H', template, end - bitmask - 1)[0]
    assert num_var == 11
    offsets = [struct.unpack_from('<H', template, end - bitmask - 3 - 2 * i)[0] for i in range(num_var + 1)]
    fixed = bytearray(template[2:32])
    struct.pack_into('<i', fixed, 0, object_id)
    struct.pack_into('<h', fixed, 8, object_type)
    values = {1: template[offsets[1]:offsets[2]]}  # owner
    values.update(texts)
    var_col_num = [2, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16]
    data = bytearray(struct.pack('<H', num_cols)) + fixed
    var_offsets = []
    null_mask = bytearray(bitmask)
    for col in range(8):  # Id, ParentId, Name, Type, DateCreate, DateUpdate, Owner, Flags
        null_mask[col // 8] |= 1 << (col % 8)
    for v in range(num_var):
        var_offsets.append(len(data))
        if v in values:
            data += values[v]
            null_mask[var_col_num[v] // 8] |= 1 << (var_col_num[v] % 8)
    var_offsets.append(len(data))  # end of the variable data
    for off in reversed(var_offsets):
        data += struct.pack('<H', off)
    data += struct.pack('<H', num_var) + null_mask
    return bytes(data)


def linked_file(shared):
    base = bytearray(open(os.path.join(shared, 'mdb', 'accessLike.mdb'), 'rb').read())
    size = 4096
    pg = 17  # the catalogue's data page
    page = base[pg * size:(pg + 1) * size]
    assert page[0] == 1 and struct.unpack_from('<I', page, 4)[0] == 2, 'unexpected base file'
    rows = struct.unpack_from('<H', page, 12)[0]
    starts = [struct.unpack_from('<H', page, 14 + 2 * i)[0] & 0x1FFF for i in range(rows)]
    # Row 25 is the table t_like2.
    template = page[starts[25]:starts[24]]
    assert template[32:46] == 't_like2'.encode('utf-16-le')
    new_rows = [
        jet4_catalogue_row(template, 0x40, 6, {
            0: 'Customers'.encode('utf-16-le'),
            2: jet4_memo('C:\\Mail\\Customers.mdb'),
            3: jet4_memo(';DATABASE=C:\\Mail\\Customers.mdb'),
            4: 'Customers'.encode('utf-16-le'),
        }),
        jet4_catalogue_row(template, 0x41, 4, {
            0: 'Donors'.encode('utf-16-le'),
            3: jet4_memo('ODBC;DSN=Donors;UID=mailroom;PWD=s3cret;DATABASE=fundraising'),
            4: 'dbo.Donors'.encode('utf-16-le'),
        }),
    ]
    end = starts[-1]
    for row in new_rows:
        start = end - len(row)
        page[start:end] = row
        struct.pack_into('<H', page, 14 + 2 * rows, start)
        rows += 1
        end = start
    assert end >= 14 + 2 * rows
    struct.pack_into('<H', page, 12, rows)
    struct.pack_into('<H', page, 2, end - (14 + 2 * rows))
    base[pg * size:(pg + 1) * size] = page
    return bytes(base)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    shared = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(os.path.abspath(__file__))
    long_memo, over_cap = memo_files(shared)
    for name, data in (('long-memo.mdb', long_memo), ('memo-over-cap.mdb', over_cap),
                       ('linked-tables.mdb', linked_file(shared))):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
