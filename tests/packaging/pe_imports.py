#!/usr/bin/env python3
"""Reads a Windows program's headers and import table straight from the file,
as the Windows loader does, whatever tools are installed or how they print.

    pe_imports.py EXE

prints the image's kind and subsystem, the versions that the loader compares
with the system's, then one line per imported function, the DLL in lower case:

    format pe32+
    subsystem 2                  (2: a GUI program, 3: a console one)
    os-version 6.1
    subsystem-version 6.1
    dll-characteristics 0x8160   (the loader's security flags: ASLR, NX, ...)
    base-relocations 1           (1: the image can be moved, 0: it cannot)
    kernel32.dll: GetTickCount
    ws2_32.dll: #23              (imported by ordinal)
"""
import struct
import sys

PE32, PE32_PLUS = 0x10B, 0x20B
IMPORT_DIRECTORY = 1
BASE_RELOCATION_DIRECTORY = 5


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        self.magic = self.u16(optional)
        if self.magic not in (PE32, PE32_PLUS):
            raise ValueError(f"unknown optional header magic {self.magic:#x}")
        # The same offsets in PE32 and PE32+: BaseOfData and the 32-bit
        # ImageBase take the place of the 64-bit ImageBase.
        self.os_version = (self.u16(optional + 40), self.u16(optional + 42))
        self.subsystem_version = (self.u16(optional + 48), self.u16(optional + 50))
        self.subsystem = self.u16(optional + 68)
        self.dll_characteristics = self.u16(optional + 70)
        directories = optional + (112 if self.magic == PE32_PLUS else 96)
        count = self.u32(directories - 4)
        self.imports_rva = self.u32(directories + 8 * IMPORT_DIRECTORY) if count > IMPORT_DIRECTORY else 0
        self.relocations_size = (
            self.u32(directories + 8 * BASE_RELOCATION_DIRECTORY + 4) if count > BASE_RELOCATION_DIRECTORY else 0
        )
        table = optional + optional_size
        self.sections = [
            struct.unpack_from("<8xIIII", data, table + 40 * i) for i in range(sections)
        ]

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset(self, rva):
        for virtual_size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw + rva - address
        raise ValueError(f"address {rva:#x} is in no section")

    def string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        if self.imports_rva == 0:
            return
        wide = self.magic == PE32_PLUS
        thunk_size, ordinal_flag = (8, 1 << 63) if wide else (4, 1 << 31)
        descriptor = self.offset(self.imports_rva)
        while True:
            lookup, _, _, name, bound = struct.unpack_from("<5I", self.data, descriptor)
            if lookup == 0 and name == 0 and bound == 0:
                return
            dll = self.string(name).lower()
            thunk = self.offset(lookup or bound)
            while True:
                entry = struct.unpack_from("<Q" if wide else "<I", self.data, thunk)[0]
                if entry == 0:
                    break
                if entry & ordinal_flag:
                    yield dll, f"#{entry & 0xFFFF}"
                else:
                    # A hint of two bytes, then the name.
                    yield dll, self.string((entry & 0x7FFFFFFF) + 2)
                thunk += thunk_size
            descriptor += 20


def main():
    with open(sys.argv[1], "rb") as f:
        image = Image(f.read())
    print("format", "pe32+" if image.magic == PE32_PLUS else "pe32")
    print("subsystem", image.subsystem)
    print("os-version %d.%d" % image.os_version)
    print("subsystem-version %d.%d" % image.subsystem_version)
    print(f"dll-characteristics {image.dll_characteristics:#06x}")
    print("base-relocations", 1 if image.relocations_size else 0)
    for dll, function in image.imports():
        print(f"{dll}: {function}")


if __name__ == "__main__":
    try:
        main()
    except (ValueError, struct.error, IndexError) as error:
        sys.exit(f"{sys.argv[1]}: not a readable PE image: {error}")
