#!/usr/bin/env bash
# Refuses C++ files that the repository's .clang-format would change; prints each with the
# first lines it would change. Run `clang-format -i FILE` to format one.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"
