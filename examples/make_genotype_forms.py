#!/usr/bin/env python3
"""Writes the bundled example in the other input forms Pelmark reads.

From example.ped: example.bed/.bim/.fam (a PLINK binary fileset of its
markers with at most two alleles) and example.vcf.gz (every marker, the
multiallelic ones included) with example.fam as its pedigree. The markers
lie on chromosomes 1 to 22 in runs, in order. Run from the repository root:

    python3 examples/make_genotype_forms.py

Needs bgzip (Debian package tabix) for the .vcf.gz.
"""
import subprocess

persons = []
for line in open("examples/example.ped"):
    fields = line.replace("/", " ").split()
    if len(fields) < 5:
        continue
    alleles = list(map(int, fields[5:]))
    persons.append((fields[:5], list(zip(alleles[0::2], alleles[1::2]))))
markers = len(persons[0][1])


def alleles_of(m):
    return sorted({a for _, g in persons for a in g[m] if a != 0})


def chromosome(m):
    return str(1 + m * 22 // markers)


with open("examples/example.fam", "w") as fam:
    for ids, _ in persons:
        fam.write(" ".join(ids) + " -9\n")

biallelic = [m for m in range(markers) if len(alleles_of(m)) <= 2]
with open("examples/example.bim", "w") as bim, open("examples/example.bed", "wb") as bed:
    bed.write(bytes([0x6C, 0x1B, 0x01]))
    for m in biallelic:
        found = alleles_of(m) + [0, 0]
        first, second = found[0] or 1, found[1] or (found[0] or 1) + 1
        bim.write(f"{chromosome(m)}\tm{m + 1}\t0\t{1000 * (m + 1)}\t{first}\t{second}\n")
        row = bytearray((len(persons) + 3) // 4)
        for s, (_, g) in enumerate(persons):
            a, b = g[m]
            # 0: two copies of the first allele, 1: untyped, 2: one, 3: none.
            code = 1 if 0 in (a, b) else {2: 0, 1: 2, 0: 3}[(a == first) + (b == first)]
            row[s // 4] |= code << (2 * (s % 4))
        bed.write(bytes(row))

lines = ["##fileformat=VCFv4.2"]
lines += [f"##contig=<ID={c}>" for c in range(1, 23)]
lines.append('##FORMAT=<ID=GT,Number=1,Type=String,Description="Genotype">')
lines.append("\t".join(["#CHROM", "POS", "ID", "REF", "ALT", "QUAL", "FILTER", "INFO", "FORMAT"] +
                       [f"{ids[0]}_{ids[1]}" for ids, _ in persons]))
bases = ["A", "C", "G", "T", "AA", "CC", "GG", "TT", "AAA", "CCC"]
for m in range(markers):
    count = max([2] + alleles_of(m))
    calls = ["./." if 0 in g[m] else f"{g[m][0] - 1}/{g[m][1] - 1}" for _, g in persons]
    lines.append("\t".join([chromosome(m), str(1000 * (m + 1)), f"m{m + 1}", bases[0],
                            ",".join(bases[1:count]), ".", ".", ".", "GT"] + calls))
with open("examples/example.vcf", "w") as vcf:
    vcf.write("\n".join(lines) + "\n")
subprocess.run(["bgzip", "-f", "examples/example.vcf"], check=True)
