"""The Python module against the batch tool it shares its steps with.

Each case runs pelmark.analyse and pelmark-batch with the same options: the
module's table and persons list, formatted as the tool prints them, must be
the tool's --table and --persons output line by line. Files the tool refuses
must raise pelmark.Error with the tool's message. Run by ctest with the
module on PYTHONPATH and PELMARK_BATCH, PELMARK_EXAMPLES, PELMARK_TEST_DATA
set.
"""
import math
import os
import subprocess
import tempfile
import unittest

import numpy

import pelmark

BATCH = os.environ["PELMARK_BATCH"]
EXAMPLES = os.environ["PELMARK_EXAMPLES"]
DATA = os.environ["PELMARK_TEST_DATA"]


def formatted(value):
    """A value as the batch tool prints it: six decimals, whole numbers, 1/0."""
    if isinstance(value, (bool, numpy.bool_)):
        return "1" if value else "0"
    if isinstance(value, (float, numpy.floating)):
        return "nan" if math.isnan(value) else f"{value:.6f}"
    return str(value)


def lines_of(columns):
    """The tab-separated lines of a dict of equally long arrays, header first."""
    names = list(columns)
    rows = len(columns[names[0]])
    for name in names:
        assert len(columns[name]) == rows, name
    lines = ["\t".join(names)]
    for r in range(rows):
        lines.append("\t".join(formatted(columns[name][r]) for name in names))
    return lines


def run_batch(arguments):
    return subprocess.run([BATCH, "--quiet", *arguments], capture_output=True, text=True)


class TableEqualsBatchTool(unittest.TestCase):
    # (name, input, keywords of analyse, the same as options of the tool)
    CASES = [
        ("Linkage, defaults", "example.ped", {}, []),
        ("all pairs, Mahalanobis, every class, top 40", "example.ped",
         dict(all_pairs=True, method="mahalanobis", classes=("all",), top=40),
         ["--all-pairs", "--method", "mahalanobis", "--classes", "all", "--top", "40"]),
        ("one family, min genotypes, min score", "example.ped",
         dict(family="3", min_genotypes=20, min_score=0.5),
         ["--family", "3", "--min-genotypes", "20", "--min-score", "0.5"]),
        ("flagged only, two threads", "example.ped", dict(flagged_only=True, threads=2),
         ["--flagged-only", "--threads", "2"]),
        ("PLINK fileset", "example.bed", dict(classes=("sib", "other")),
         ["--classes", "sib,other"]),
        ("VCF with its pedigree", "example.vcf.gz",
         dict(pedigree=os.path.join(EXAMPLES, "example.fam")),
         ["--pedigree", os.path.join(EXAMPLES, "example.fam")]),
    ]

    def test_table_and_persons_are_the_batch_tools(self):
        for name, input_name, keywords, options in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                path = os.path.join(EXAMPLES, input_name)
                result = pelmark.analyse(path, **keywords)
                table = os.path.join(folder, "pairs.tsv")
                persons = os.path.join(folder, "persons.tsv")
                arguments = [*options, "--table", table, path]
                if "min_score" not in keywords:  # --persons holds every pair in memory
                    arguments[:0] = ["--persons", persons]
                batch = run_batch(arguments)
                self.assertEqual(batch.returncode, 0, batch.stderr)
                with open(table) as text:
                    expected = text.read().splitlines()
                self.assertGreater(len(expected), 1)
                self.assertEqual(lines_of(result.table), expected)
                if "min_score" not in keywords:
                    with open(persons) as text:
                        self.assertEqual(lines_of(result.persons), text.read().splitlines())

    def test_arrays_hold_the_full_numbers(self):
        result = pelmark.analyse(os.path.join(EXAMPLES, "example.ped"))
        self.assertEqual(result.table["SCORE"].dtype, numpy.float64)
        self.assertEqual(result.table["MARKERS"].dtype, numpy.int64)
        self.assertEqual(result.table["FLAG"].dtype, numpy.bool_)
        rounded = [float(f"{v:.6f}") for v in result.table["IBS_MEAN"]]
        self.assertTrue(any(r != v for r, v in zip(rounded, result.table["IBS_MEAN"])))
        # Most outlying first, as the tool lists them.
        scores = result.table["SCORE"]
        self.assertTrue(numpy.all(scores[:-1] >= scores[1:]))


class ErrorsAreTheBatchTools(unittest.TestCase):
    # (name, input, keywords, the tool's options): the tool ends with status 1
    BAD_FILES = [
        ("header line", os.path.join(DATA, "batch", "header_line.ped"), {}, []),
        ("missing file", os.path.join(DATA, "batch", "no_such_file.ped"), {}, []),
        ("line with too few items", os.path.join(DATA, "batch", "short_line.ped"), {}, []),
        ("VCF whose pedigree file is missing", os.path.join(EXAMPLES, "example.vcf.gz"),
         dict(pedigree=os.path.join(DATA, "batch", "no_such_file.fam")),
         ["--pedigree", os.path.join(DATA, "batch", "no_such_file.fam")]),
    ]

    def test_a_bad_file_raises_the_tools_message(self):
        for name, path, keywords, options in self.BAD_FILES:
            with self.subTest(name):
                batch = run_batch([*options, "--table", "-", path])
                self.assertEqual(batch.returncode, 1)
                with self.assertRaises(pelmark.Error) as raised:
                    pelmark.analyse(path, **keywords)
                self.assertEqual(str(raised.exception), batch.stderr.rstrip("\n"))

    def test_options_the_tool_refuses_raise_value_error(self):
        example = os.path.join(EXAMPLES, "example.ped")
        cases = [
            dict(method="closest"),
            dict(classes=("cousins",)),
            dict(skip_first=-1),
            dict(top=-3),
            dict(skip_first=10000),  # no markers left
            dict(family="NO_SUCH_FAMILY"),
        ]
        for keywords in cases:
            with self.subTest(**{k: str(v) for k, v in keywords.items()}):
                with self.assertRaises(ValueError):
                    pelmark.analyse(example, **keywords)


if __name__ == "__main__":
    unittest.main()
