#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Checks that dist/copyright, the Debian packages' machine-readable copyright file, says of
# every file in the tree what the file itself or .reuse/dep5 says (as `reuse spdx` reports
# it): the same licences. Run by CI after `reuse lint`.
#
#   /usr/bin/python3 scripts/check-copyright.py
import os
import re
import subprocess
import sys

from debian import copyright as dep5

os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
with open('dist/copyright', encoding='utf-8') as f:
    packaged = dep5.Copyright(f)

# DEP-5 short names for SPDX ones: the only difference is the LicenseRef- prefix.
def licences(expression):
    names = re.split(r'\s+(?:and|AND)\s+', expression.strip())
    return {name[len('LicenseRef-'):] if name.startswith('LicenseRef-') else name for name in names}

spdx = subprocess.run(['reuse', 'spdx'], check=True, capture_output=True, text=True).stdout
failures = 0
for block in spdx.split('\n\n'):
    name = re.search(r'^FileName: \./(.*)$', block, re.M)
    if not name:
        continue
    path = name.group(1)
    if path.startswith('LICENSES/'):
        continue
    said = set()
    for line in re.findall(r'^LicenseInfoInFile: (.*)$', block, re.M):
        said |= licences(line)
    paragraph = packaged.find_files_paragraph(path)
    listed = licences(paragraph.license.synopsis) if paragraph else set()
    if said != listed:
        print(f'{path}: the file says {sorted(said)}, dist/copyright {sorted(listed)}')
        failures += 1
if failures:
    sys.exit(f'check-copyright: {failures} files where dist/copyright says otherwise')
print('dist/copyright says the same as the files')
