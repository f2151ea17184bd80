#!/usr/bin/env bash
# Only src/linux and src/app speak to the system: every other file of src/ includes the
# project's own headers ("..."), which the build checks folder by folder, and of the headers in
# <...> only the C++ standard library's, less those for threads (<thread>, <mutex>, <future>
# and the like): the program has one thread of control. Tests beside the code may also include
# GoogleTest's, and the counting kernels the compiler's vector intrinsics. Prints every include
# that breaks the rule; exits 1 when there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

standard=" algorithm any array atomic bit bitset charconv chrono codecvt compare complex concepts
  coroutine deque exception execution filesystem format forward_list fstream functional
  initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map memory
  memory_resource new numbers numeric optional ostream queue random ranges ratio regex
  scoped_allocator set source_location span sstream stack stdexcept streambuf string string_view
  syncstream system_error tuple type_traits typeindex typeinfo unordered_map unordered_set
  utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype "
tests=" gtest/gtest.h gtest/gtest-spi.h gmock/gmock.h "
intrinsics=" emmintrin.h immintrin.h cpuid.h "
kernels=" src/text/line_byte_search.h src/rotation/scan/separator_scan_avx2.cpp
  src/rotation/scan/avx2_support.cpp "

# One blank between words, and one at each end, for the matches below.
standard=" $(echo $standard) " tests=" $(echo $tests) " intrinsics=" $(echo $intrinsics) "
kernels=" $(echo $kernels) "

bad=0
while IFS= read -r file; do
  allowed=$standard
  [[ $file == *_test.cpp ]] && allowed+=$tests
  [[ $kernels == *" $file "* ]] && allowed+=$intrinsics
  while IFS=: read -r line header; do
    if [[ $allowed != *" $header "* ]]; then
      echo "$file:$line: includes <$header>, which only src/linux and src/app may"
      bad=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$file" |
             sed 's/^\([0-9]*\):.*<\([^>]*\)>.*/\1:\2/')
done < <(find src -name '*.h' -o -name '*.cpp' -o -name '*.h.in' | grep -vE '^src/(linux|app)/' | sort)
exit "$bad"
