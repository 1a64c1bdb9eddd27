#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/ from a few
realistic BBS files (the shipped example directory and hand-made variants)."""
import pathlib

here = pathlib.Path(__file__).resolve().parent
bbs = here.parent / "examples" / "bbs"
corpus = here / "corpus"

exc = (bbs / "KESTRA.EXC").read_bytes()
dat = (bbs / "KESTRA.DAT").read_bytes()
log1 = (bbs / "ACTIVITY.001").read_bytes()
log2 = (bbs / "ACTIVITY.002").read_bytes()
entry = (b"12-22-26      9:15am        KESTRA could not find ACTIVITY.003\r\n"
         + b"-" * 79 + b"\r\n")
odd_log = (b"08:14 JANE Q DOE [ANYTOWN, USA] 12/23/26\r\n"
           b"      * File [A.B] UPLOADED (Area 7)\r"
           b"      * File  [X.ZIP] UPLOADED (Area 1)\n\n\r"
           b"      * File [ABCDE(1).ZIP] UPLOADED (Area 3)\r\n"
           b"      * File [X\x00Y.ZIP] UPLOADED (Area 3\r\n"
           b"09:00 NONAME[X] 12/23/26\r\n"
           b"      * File [LAST.ZIP] UPLOADED (Area 2)\x1a trailing bytes\r\n")


def put(target, name, data):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


# field_reader_fuzzer: flags, op count, ops (0 ReadLine, 1 ReadField, 2 AtEnd), bytes.
put("field_reader_fuzzer", "dat_fields", bytes([3, 4, 0, 2, 1, 2]) + dat)
put("field_reader_fuzzer", "exc_fields", bytes([1, 2, 1, 2]) + exc)
put("field_reader_fuzzer", "log_lines", bytes([2, 2, 0, 2]) + log1)
put("field_reader_fuzzer", "quoted", bytes([0, 2, 1, 2]) + b'"Area 5, east" ,x\r\n  12  ,\t13\t\r\n"ab"cd,e\r\nA,,B\r\n')
put("field_reader_fuzzer", "line_ends", bytes([1, 2, 0, 2]) + b"A\n\rB\r\nA\r\r\nBBS\n001\n\x00Z\r\x1aD,E\r\n")
put("field_reader_fuzzer", "long_line", bytes([4 | 2, 2, 0, 2]) + b"abcdefgh\r\nnext\r\n")

# log_line_fuzzer: lines separated by LF.
put("log_line_fuzzer", "activity_001", log1.replace(b"\r\n", b"\n"))
put("log_line_fuzzer", "activity_002", log2.replace(b"\r\n", b"\n"))
put("log_line_fuzzer", "odd_lines", odd_log.replace(b"\r\n", b"\n").replace(b"\r", b"\n"))

# run_fuzzer: EXC, DAT, earlier ERR, then "<ext>\n<log>" parts, separated by 0x1D.
sep = b"\x1d"
put("run_fuzzer", "example", sep.join([exc, dat, b"", b"001\n" + log1, b"002\n" + log2]))
put("run_fuzzer", "earlier_entry", sep.join([exc, dat, entry + b"\x1a\x1a", b"001\n" + log1, b"002\n" + log2]))
put("run_fuzzer", "missing_log", sep.join([exc, b"NEWUP\r\n001,003\r\n", entry, b"001\n" + log1]))
put("run_fuzzer", "odd_log", sep.join([b"* none\r\n3\r\n", b"DAILY\r\n007\r\n", b"", b"007\n" + odd_log]))
put("run_fuzzer", "no_uploads", sep.join([b"9", b"REPORT\r\nA", b"", b"a\nnothing here\r\n"]))
put("run_fuzzer", "no_dat", sep.join([exc]))
# A line just over the 32,767-byte limit inside a call.
long_log = (b"08:14 JANE Q DOE [ANYTOWN, USA] 12/23/26\r\n"
            + b"      * File [A.ZIP] UPLOADED (Area 1)\r\n" + b"y" * 32768 + b"\r\n")
put("run_fuzzer", "long_lines", sep.join([exc, dat, b"", b"001\n" + long_log]))
# A report path that names a log of the run (refused), and a report whose dead run's temporary
# file and an unconfigured file of the report's name lie beside it.
put("run_fuzzer", "report_over_log",
    sep.join([exc, b"activity\r\n001,bbs\r\n", b"", b"001\n" + log1, b"BBS\n" + log2]))
put("run_fuzzer", "leftover",
    sep.join([exc, b"ACTIVITY.X\r\n001\r\n", b"", b"001\n" + log1, b"X.BBS\nearlier report\r\n",
              b"X.BBS.kestra-00000000dead.tmp\npart of a report"]))
