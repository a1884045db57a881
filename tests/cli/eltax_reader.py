#!/usr/bin/env python3
"""Reads the portal file of the 給与支払報告書 back, item by item, from the documented layout
table (docs/formats/eltax_csv.md) alone, and compares every line with the slip it was made from.

usage: eltax_reader.py LAYOUT.md FILE.csv EXPECT.json YEAR
EXPECT.json: a list, one entry per line of the file, {"slip": <yearend slip --json>, "items":
{ITEM NAME: expected text}} for the items the slip's JSON does not carry (names, addresses,
people, numbers, loans). Exits 1 naming the line and item of the first difference."""
import json
import re
import sys
import unicodedata

layout_path, csv_path, expect_path, year = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])


def fail(msg):
    print("FAIL: " + msg, file=sys.stderr)
    sys.exit(1)


# The layout: | No. | 項目 | 文字 | 桁 | 必須 | 記録 | 値 |
items = []
for row in open(layout_path, encoding="utf-8"):
    m = re.match(r"^\| (\d+) \| ([^|]+) \| (全角|半角|数字|半角カナ) \| (\d+|—) \| (必須)? \| ([^|]+) \|", row)
    if m:
        items.append({"no": int(m[1]), "name": m[2], "kind": m[3],
                      "width": None if m[4] == "—" else int(m[4]), "required": bool(m[5]),
                      "rec": m[6].strip()})
if [i["no"] for i in items] != list(range(1, len(items) + 1)) or not items:
    fail("layout table not numbered 1..N")
by_name = {i["name"]: i for i in items}

raw = open(csv_path, "rb").read()
if not raw.endswith(b"\r\n"):
    fail("the file does not end with CR LF")
if b"\t" in raw or re.search(rb"(?<!\r)\n", raw):
    fail("a tab or a bare line feed in the file")
lines = raw[:-2].split(b"\r\n")
expect = json.load(open(expect_path, encoding="utf-8"))
if len(lines) != len(expect):
    fail(f"{len(lines)} lines, expected {len(expect)}")

ERAS = [((2019, 5, 1), 5, 2018), ((1989, 1, 8), 4, 1988), ((1926, 12, 25), 1, 1925),
        ((1912, 7, 30), 2, 1911), ((1868, 1, 1), 3, 1867)]


def era(date):
    y, m, d = (int(x) for x in date.split("-"))
    for start, code, base in ERAS:
        if (y, m, d) >= start:
            return code, y - base, m, d
    return 9, y, m, d


def two(v):
    return "%02d" % v


for n, (line, exp) in enumerate(zip(lines, expect), 1):
    text = line.decode("cp932")
    values = text.split(",")
    if len(values) != len(items):
        fail(f"line {n}: {len(values)} items, the layout has {len(items)}")
    if n == 1 and values[0] != "315":
        fail("the first line is not a record (a header row?)")
    rec = {i["name"]: v for i, v in zip(items, values)}
    where = lambda name: f"line {n} item {by_name[name]['no']} ({name})"

    # Every item by its kind and width.
    for i, v in zip(items, values):
        name = i["name"]
        if i["required"] and v == "":
            fail(f"{where(name)}: empty")
        if i["width"] is not None and len(v) > i["width"]:
            fail(f"{where(name)}: {len(v)} characters, width {i['width']}")
        if i["kind"] == "数字" and not re.fullmatch(r"\d*", v):
            fail(f"{where(name)}: {v!r} is not digits")
        if i["kind"] == "全角" and any(len(ch.encode("cp932")) != 2 for ch in v):
            fail(f"{where(name)}: {v!r} has a half-width character")
        if i["kind"] == "半角カナ" and not re.fullmatch(r"[\uff61-\uff9f ]*", v):
            fail(f"{where(name)}: {v!r} is not half-width kana")
        if i["kind"] == "半角" and not all(0x20 <= ord(ch) < 0x7f for ch in v):
            fail(f"{where(name)}: {v!r} is not half-width")
        if i["rec"].startswith("固定 ") and v != i["rec"][3:]:
            fail(f"{where(name)}: {v!r}, fixed {i['rec'][3:]!r}")
        if i["rec"] == "空" and v != "":
            fail(f"{where(name)}: {v!r} where nothing is recorded")
        if i["rec"] == "1/0" and v not in ("0", "1"):
            fail(f"{where(name)}: {v!r} is no flag")
        if i["rec"] in ("和暦年", "月", "日") and v != "" and len(v) != 2:
            fail(f"{where(name)}: {v!r} is not two digits")

    def amount(name):  # 金額 / 人数: empty is 0; 金額0可: empty is no value
        v = rec[name]
        r = by_name[name]["rec"]
        if v == "":
            return None if r == "金額0可" else 0
        return int(v)

    def same(name, want):
        r = by_name[name]["rec"]
        if r in ("金額", "金額0可", "人数"):
            got = amount(name)
            if isinstance(want, str):
                want = int(want) if want else (None if r == "金額0可" else 0)
            if want is None and r != "金額0可":
                want = 0
        else:
            got = rec[name]
        if got != want:
            fail(f"{where(name)}: {got!r}, expected {want!r}")

    s = exp["slip"]
    flags = s["Flags"]
    same("年分", two(era(f"{year}-12-31")[1]))
    for key, name in [("Payment", "支払金額"), ("Unpaid", "未払金額"),
                      ("PayIncomeAdjusted", "給与所得控除後の給与等の金額（調整控除後）"),
                      ("DeductionsTotal", "所得控除の額の合計額"), ("Tax", "源泉徴収税額"),
                      ("SpouseDeduction", "配偶者（特別）控除の額"), ("Social", "社会保険料等の金額"),
                      ("SmallBusiness", "上の内訳（小規模企業共済等掛金）"),
                      ("LifeInsurance", "生命保険料の控除額"), ("EarthquakeInsurance", "地震保険料の控除額"),
                      ("HousingCredit", "住宅借入金等特別控除等の額"),
                      ("HousingCreditAvailable", "住宅借入金等特別控除可能額"),
                      ("BasicDeduction", "基礎控除の額"), ("IncomeAdjustment", "所得金額調整控除額"),
                      ("SpecificRelative", "特定親族特別控除の額")]:
        same(name, s[key])
    for key, name in [("Specific", "控除対象扶養親族の数－特定－主"), ("Elderly", "控除対象扶養親族の数－老人－主"),
                      ("ElderlyTogether", "控除対象扶養親族の数－老人－上の内訳"),
                      ("Other", "控除対象扶養親族の数－その他－主"), ("Under16", "16歳未満扶養親族の数"),
                      ("SpecificRelative", "控除対象扶養親族等の数－特親－主")]:
        same(name, s["Dependants"][key])
    for key, name in [("Special", "障害者の数－特別障害者"), ("SpecialTogether", "障害者の数－上の内訳"),
                      ("Other", "障害者の数－その他")]:
        same(name, s["Disabled"][key])
    otsu = "乙欄" in flags
    same("（源泉）控除対象配偶者の有無",
         ("3" if otsu else "1") if s["SpousePresent"] else ("4" if otsu else "2"))
    same("老人控除対象配偶者", "1" if s["SpouseElderly"] else "0")
    for flag, name in [("未成年者", "未成年者"), ("乙欄", "乙欄適用"), ("本人特別障害者", "本人が－特別障害者"),
                       ("本人その他障害者", "本人が－その他の障害者"), ("寡婦", "寡婦"), ("勤労学生", "勤労学生"),
                       ("死亡退職", "死亡退職"), ("災害者", "災害者"), ("外国人", "外国人"), ("ひとり親", "ひとり親")]:
        same(name, "1" if flag in flags else "0")
    if s["Birth"]:
        c, y, m, d = era(s["Birth"])
        got = tuple(rec["受給者の生年月日－" + p] for p in ("元号", "年", "月", "日"))
        if got != (str(c), two(y), two(m), two(d)):
            fail(f"line {n}: birth {got}, expected {s['Birth']}")
    moved = s["Left"] or s["Joined"]
    same("中途就・退職－中途就職・退職の区分", "2" if s["Left"] else "1" if s["Joined"] else "0")
    if moved:
        _, y, m, d = era(moved)
        got = tuple(rec["中途就・退職－" + p] for p in ("年", "月", "日"))
        if got != (two(y), two(m), two(d)):
            fail(f"line {n}: 中途就・退職 {got}, expected {moved}")
    if unicodedata.normalize("NFKC", rec["摘要"]) != unicodedata.normalize("NFKC", s["Remarks"]):
        fail(f"line {n}: 摘要 {rec['摘要']!r}, expected {s['Remarks']!r}")
    same("普通徴収", "1" if s["Ordinary"] else "0")
    if s["Ordinary"] and unicodedata.normalize("NFKC", s["Ordinary"]) not in unicodedata.normalize("NFKC", rec["摘要"]):
        fail(f"line {n}: 普通徴収 without its code in 摘要")
    same("提出先市町村コード", s["Municipality"])
    for name, want in exp["items"].items():
        if name not in by_name:
            fail(f"no item named {name} in the layout")
        if by_name[name]["kind"] == "半角カナ":
            if unicodedata.normalize("NFKC", rec[name]) != unicodedata.normalize("NFKC", want):
                fail(f"{where(name)}: {rec[name]!r}, expected the kana of {want!r}")
        elif by_name[name]["rec"] in ("和暦年",) and re.fullmatch(r"\d{4}-\d\d-\d\d", want):
            stem = name[:-1]  # "...－年" → the date's three items
            _, y, m, d = era(want)
            got = (rec[stem + "年"], rec[stem + "月"], rec[stem + "日"])
            if got != (two(y), two(m), two(d)):
                fail(f"{where(name)}: {got}, expected {want}")
        else:
            same(name, want)
print(f"read {len(lines)} lines of {len(items)} items")
