# The table of runs: every command-line case of lrabench and its companion commands, one CTest
# entry per row (ctest -R run.layout picks a group, ctest -R 'input.negative_runs$' one case).
#
#   lrabench_case(NAME KIND [COMMANDS c,c|all|companions] [THREADS n] [STATUS s]
#                 [STDOUT re] [STDERR re] [EXPECT x ...] [ABSENT path] [FAULT f] ARGS a ...)
#
# tests/commands/run_case.py runs the row: KIND names the check (see its help), STDOUT and
# STDERR must match the whole stream ({command} stands for the command's name). In ARGS,
# @EMPTY@ is an empty argument, @SCRATCH@ a scratch directory of the case holding a regular
# file a-file, and \\t, \\n stand for a tab and a line end. Runs use one thread unless a row
# says otherwise. COMMANDS all is lrabench and every command of the build that takes its five
# arguments (all but lrabench-solve, which reads files: commands/solve_bad_input.py holds its
# table), companions every command of the build but lrabench, solve included.
set(LRABENCH_RUN_CASE ${CMAKE_CURRENT_LIST_DIR}/commands/run_case.py)
get_property(every_command GLOBAL PROPERTY LRABENCH_COMMANDS)
set(bench_commands ${every_command})
list(REMOVE_ITEM bench_commands lrabench-solve)
set(companions ${every_command})
list(REMOVE_ITEM companions lrabench)
list(JOIN bench_commands "," LRABENCH_GROUP_all)
list(JOIN companions "," LRABENCH_GROUP_companions)

function(lrabench_case name kind)
  cmake_parse_arguments(PARSE_ARGV 2 CASE "" "COMMANDS;THREADS;STATUS;STDOUT;STDERR;ABSENT;FAULT"
                        "EXPECT;ARGS")
  if(DEFINED LRABENCH_GROUP_${CASE_COMMANDS})
    set(CASE_COMMANDS ${LRABENCH_GROUP_${CASE_COMMANDS}})
  endif()
  set(options "")
  foreach(option IN ITEMS COMMANDS THREADS STATUS ABSENT FAULT)
    if(DEFINED CASE_${option})
      string(TOLOWER ${option} flag)
      list(APPEND options --${flag} ${CASE_${option}})
    endif()
  endforeach()
  # An empty pattern is a stream that must stay empty.
  foreach(stream IN ITEMS STDOUT STDERR)
    if(DEFINED CASE_${stream} OR ${stream} IN_LIST CASE_KEYWORDS_MISSING_VALUES)
      string(TOLOWER ${stream} flag)
      if("${CASE_${stream}}" STREQUAL "")
        list(APPEND options --${flag}=)
      else()
        list(APPEND options --${flag} ${CASE_${stream}})
      endif()
    endif()
  endforeach()
  if(CASE_EXPECT)
    list(APPEND options --expect ${CASE_EXPECT})
  endif()
  add_test(NAME ${name}
    COMMAND ${Python3_EXECUTABLE} ${LRABENCH_RUN_CASE} ${PROJECT_BINARY_DIR} ${kind} ${options}
            -- ${CASE_ARGS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS commands)
endfunction()

# --- lrabench's two streams ---------------------------------------------------------------
# Result lines worked out on paper from the problems that lrabench-inspect prints.
lrabench_case(run.hand.one_strict_two_blocks lines EXPECT true true ARGS 1 2 3 2 3)       # b > -1; b >= 0, b <= 0
lrabench_case(run.hand.two_empty_blocks lines EXPECT true true false ARGS 1 1 3 3 5)      # a > 3, a <= -2
lrabench_case(run.hand.two_runs_false lines EXPECT false false ARGS 2 2 3 1 3)            # a >= 0, a < -1; a + b <= 0, a + b >= 2
lrabench_case(run.hand.all_four_met lines EXPECT true true true ARGS 1 2 4 3 4)           # a = -1, b = 1
# Per run numBlocks result lines, then the three statistics lines, on one pipe and apart.
lrabench_case(run.layout.3_4_8_3_10 layout ARGS 3 4 8 3 10)
lrabench_case(run.layout.2_6_12_12_20 layout ARGS 2 6 12 12 20)
lrabench_case(run.layout.4_0_3_2_5 layout ARGS 4 0 3 2 5)
lrabench_case(run.layout.2_10_20_1_100 layout ARGS 2 10 20 1 100)
lrabench_case(run.layout.3_3_6_6_2 layout ARGS 3 3 6 6 2)
lrabench_case(run.layout.2_15_30_5_1000 layout ARGS 2 15 30 5 1000)
# numConstraints 0: one "true" per run and all-zero statistics.
set(zero_stats "FLOAT SIMPLEX: pivot: 0, pivot\\+update: 0\nEXACT SIMPLEX: pivot: 0, pivot\\+update: 0\nTimes: checkTimeF=0, transferTimeFtoQ=0, checkTimeQ=0\n")
lrabench_case(run.no_constraints.0_vars match STATUS 0 STDOUT "(true\n){3}" STDERR "(${zero_stats}){3}"
              ARGS 3 0 0 1 9)
lrabench_case(run.no_constraints.7_vars match STATUS 0 STDOUT "(true\n){3}" STDERR "(${zero_stats}){3}"
              ARGS 3 7 0 1 9)
# range 1: every row zero, every bound 0; "false" from the first strict constraint on.
lrabench_case(run.range_one.6_3_6_3_1 range_one ARGS 6 3 6 3 1)
lrabench_case(run.range_one.4_0_5_5_1 range_one ARGS 4 0 5 5 1)
lrabench_case(run.range_one.5_2_4_1_1 range_one ARGS 5 2 4 1 1)

# --- lrabench-inspect: layout, agreement with lrabench, thread counts ------------------------
lrabench_case(run.inspect.2_2_3_1_3 inspect COMMANDS lrabench-inspect ARGS 2 2 3 1 3)
lrabench_case(run.inspect.3_4_8_3_10 inspect COMMANDS lrabench-inspect ARGS 3 4 8 3 10)
lrabench_case(run.inspect.2_0_3_2_4 inspect COMMANDS lrabench-inspect ARGS 2 0 3 2 4)
lrabench_case(run.inspect.2_3_0_1_5 inspect COMMANDS lrabench-inspect ARGS 2 3 0 1 5)
lrabench_case(run.inspect.2_5_6_6_7 inspect COMMANDS lrabench-inspect ARGS 2 5 6 6 7)
lrabench_case(run.inspect.1_30_12_4_50 inspect COMMANDS lrabench-inspect ARGS 1 30 12 4 50)
lrabench_case(run.inspect.3_6_12_2_1 inspect COMMANDS lrabench-inspect ARGS 3 6 12 2 1)
lrabench_case(run.inspect_threads.1_10_20_4_100 inspect_threads COMMANDS lrabench-inspect
              ARGS 1 10 20 4 100)
lrabench_case(run.inspect_threads.2_6_12_3_10 inspect_threads COMMANDS lrabench-inspect
              ARGS 2 6 12 3 10)

# --- lrabench-certify: certificates worked by hand (docs/certificates.md's examples) ----------
# 2a <= -3, -a + b <= -2 and -b <= 1 weighted 1/2, 1, 1: 0 <= -5/2. a = 3 + epsilon with
# nothing above it: epsilon 1. -4b < 1 and 3b <= -1 weighted 1 and 4/3: 0 < -1/3.
set(stats "FLOAT[^\n]*\nEXACT[^\n]*\nTimes[^\n]*\n")
lrabench_case(run.certify.model_and_farkas match COMMANDS lrabench-certify STATUS 0
              STDOUT "true\nmodel a=-3/2 b=-7/2\nfalse\nfarkas delta2=1/2 delta3=1 delta5=1\n"
              STDERR "${stats}certified: 1 models, 1 farkas certificates \\(sizes 3-3, mean 3\\), 0 failed\n"
              ARGS 1 2 5 2 4)
lrabench_case(run.certify.epsilon_one match COMMANDS lrabench-certify STATUS 0
              STDOUT "(true\nmodel a=4 b=0\n){2}false\nfarkas delta3=1 delta4=4/3\n"
              ARGS 1 2 5 3 5)

# --- Bad input, for every command ----------------------------------------------------------
# The five values are read with strtol (leading white space and a sign accepted, reading
# stops at the first non-digit, a text without digits reads as 0). A value outside its limits:
# status 2, one line on standard error naming the command and the parameter, nothing on
# standard output. runs 0: nothing printed, status 0, whatever the sizes. Two threads, so
# that every run opens real parallel regions.
set(refused "{command}: [^\n]*")
function(refused name text)
  lrabench_case(${name} match COMMANDS all THREADS 2 STATUS 2 STDOUT "" STDERR "${refused}${text}[^\n]*\n"
                ARGS ${ARGN})
endfunction()
function(nothing name)
  lrabench_case(${name} match COMMANDS all THREADS 2 STATUS 0 STDOUT "" STDERR "" ARGS ${ARGN})
endfunction()
function(complete name runs blocks)
  lrabench_case(${name} complete COMMANDS all THREADS 2 EXPECT ${runs} ${blocks} ARGS ${ARGN})
endfunction()
function(memory name)
  lrabench_case(${name} memory COMMANDS all THREADS 2 ARGS ${ARGN})
endfunction()

nothing(input.runs_without_digits_is_0 abc 2 3 2 5)
nothing(input.empty_runs_is_0 @EMPTY@ 2 3 2 5)
nothing(input.runs_0_with_sizes_too_large_to_hold 0 100000 100000 1 10)
complete(input.white_space_sign_trailing_text 1 2 " 1" +2 3x "\\t2" "\\n5")
complete(input.a_space_inside_a_number_ends_it 1 2 "1 9" 2 3 2 5)
complete(input.hexadecimal_reads_as_its_leading_0 1 2 1 0x10 3 2 5)
complete(input.minus_0_is_0 1 2 1 -0 3 2 5)
complete(input.numVars_without_digits_is_0 1 2 1 x 3 2 5)
complete(input.numBlocks_equals_numConstraints 1 3 1 2 3 3 5)
refused(input.five_empty_strings "numBlocks is 0" @EMPTY@ @EMPTY@ @EMPTY@ @EMPTY@ @EMPTY@)
complete(input.no_constraints_one_block 1 1 1 2 0 1 5)
complete(input.nothing_at_all 1 1 1 0 0 1 1)
complete(input.largest_range 1 2 1 3 4 2 2147483647)
refused(input.negative_runs "runs is -1" -1 2 3 2 5)
refused(input.negative_numVars "numVars is -2" 1 -2 3 2 5)
refused(input.negative_numConstraints "numConstraints is -3" 1 2 -3 2 5)
refused(input.negative_numBlocks "numBlocks is -2" 1 2 3 -2 5)
refused(input.negative_range "range is -5" 1 2 3 2 -5)
refused(input.runs_beyond_32_bits "runs is" 10000000000 2 3 2 5)
refused(input.runs_2_to_32 "runs is 4294967296" 4294967296 2 3 2 5)
refused(input.numVars_2_to_32 "numVars is 4294967296" 1 4294967296 3 2 5)
refused(input.numConstraints_2_to_32 "numConstraints is 4294967296" 1 2 4294967296 2 5)
refused(input.numBlocks_2_to_32 "numBlocks is" 1 2 3 4294967296 5)
refused(input.range_2_to_31 "range is 2147483648" 1 2 3 2 2147483648)
refused(input.range_2_to_32_plus_1_must_not_wrap "range is 4294967297" 1 2 3 2 4294967297)
refused(input.beyond_64_bits "numVars is" 1 9999999999999999999999999 3 2 5)
refused(input.below_minus_2_to_63 "range is" 1 2 3 2 -9999999999999999999999999)
refused(input.numBlocks_0 "numBlocks is 0" 1 2 3 0 5)
refused(input.empty_numBlocks_is_0 "numBlocks is 0" 1 2 3 @EMPTY@ 5)
refused(input.numBlocks_above_numConstraints "numBlocks is 4" 1 2 3 4 5)
refused(input.numBlocks_2_without_constraints "numBlocks is 2" 1 2 0 2 5)
refused(input.numBlocks_0_without_constraints "numBlocks is 0" 1 2 0 0 5)
refused(input.range_0 "range is 0" 1 2 3 2 0)
refused(input.empty_range_is_0 "range is 0" 1 2 3 2 @EMPTY@)
refused(input.sum_beyond_32_bits "numVars \\+ numConstraints" 1 4294967295 1 1 5)
memory(input.huge_1e5_by_1e5 1 100000 100000 1 10)
memory(input.huge_every_index_a_variable 1 4294967295 0 1 2)
memory(input.huge_every_index_a_constraint 1 0 4294967295 4294967295 2)
memory(input.huge_many_runs 4294967295 1000000 1000000 1000000 2)
# The same refusal under ulimit -v 500000 on teams of 1, 4, 8 and 15 threads, whose stacks and
# arenas take their share of the limit.
add_test(NAME input.refusal_on_every_team
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/commands/refusal_threads.py
          ${PROJECT_BINARY_DIR})
set_tests_properties(input.refusal_on_every_team PROPERTIES TIMEOUT 300 LABELS commands)

# A wrong count: lrabench exits 2 silently, a companion with one line naming the count.
# --help or -h anywhere: lrabench takes it for a wrong count, a companion prints its help
# and runs nothing.
lrabench_case(input.count.no_arguments wrong_count COMMANDS all THREADS 2)
lrabench_case(input.count.four_arguments wrong_count COMMANDS all THREADS 2 ARGS 1 2 3 2)
lrabench_case(input.count.six_arguments wrong_count COMMANDS all THREADS 2 ARGS 1 2 3 2 5 6)
lrabench_case(input.count.six_empty_strings wrong_count COMMANDS all THREADS 2
              ARGS @EMPTY@ @EMPTY@ @EMPTY@ @EMPTY@ @EMPTY@ @EMPTY@)
lrabench_case(input.count.version_of_lrabench match COMMANDS lrabench STATUS 2 STDOUT ""
              STDERR "" ARGS --version)
set(parameters runs numVars numConstraints numBlocks range)
lrabench_case(input.help.long help COMMANDS all THREADS 2 EXPECT ${parameters} ARGS --help)
lrabench_case(input.help.short help COMMANDS all THREADS 2 EXPECT ${parameters} ARGS -h)
lrabench_case(input.help.after_five_arguments help COMMANDS all EXPECT ${parameters}
              ARGS 1 2 3 2 5 --help)
lrabench_case(input.help.of_solve help COMMANDS lrabench-solve
              EXPECT FILE format engine stats certify rule threads ARGS --help)

# --- The options every companion shares: where they go, and one line naming each fault --------
lrabench_case(options.version version COMMANDS companions EXPECT ${PROJECT_VERSION}
              ARGS --version)
foreach(row IN ITEMS "unknown_long|--bogus|unknown option --bogus"
                     "unknown_short|-x|unknown option -x"
                     "unknown_with_a_value|--bogus=1|unknown option --bogus"
                     "version_with_a_value|--version=2|--version takes no value")
  string(REPLACE "|" ";" row "${row}")
  list(POP_FRONT row name option message)
  lrabench_case(options.${name} match COMMANDS companions STATUS 2 STDOUT ""
                STDERR "{command}: ${message}\n" ARGS 1 2 3 2 5 ${option})
endforeach()
foreach(row IN ITEMS "rule|lrabench-run,lrabench-exact,lrabench-inspect,lrabench-certify,lrabench-solve|--rule"
                     "threads|lrabench-run,lrabench-solve|--threads" "o|lrabench-export|-o"
                     "format|lrabench-export,lrabench-solve|--format"
                     "block|lrabench-export|--block" "engine|lrabench-solve|--engine")
  string(REPLACE "|" ";" row "${row}")
  list(POP_FRONT row name commands option)
  lrabench_case(options.${name}_needs_a_value match COMMANDS ${commands} STATUS 2 STDOUT ""
                STDERR "{command}: ${option} needs a value\n" ARGS 1 2 3 2 5 ${option})
endforeach()
# After --, an argument that looks like an option is an operand: here runs, read as 0.
lrabench_case(options.double_dash_ends_them match COMMANDS lrabench-exact,lrabench-export
              STATUS 0 STDOUT "" STDERR "" ARGS -- --rule 2 3 2 5)

# --- lrabench-export's own arguments: -o DIR and where the scripts go -----------------------
foreach(row IN ITEMS "o_alone|-o needs a value|-o" "o_dir_alone|no arguments, [^\n]*|-o;@SCRATCH@/unused"
                     "format_alone|--format needs a value|--format"
                     "format_mps_alone|no arguments, [^\n]*|--format;mps")
  string(REPLACE "|" ";" row "${row}")
  list(POP_FRONT row name message)
  lrabench_case(export.${name} match COMMANDS lrabench-export STATUS 2 STDOUT ""
                STDERR "{command}: ${message}\n" ARGS ${row})
endforeach()
lrabench_case(export.o_after_the_five_arguments export_dir COMMANDS lrabench-export EXPECT 3 2
              ARGS 3 2 3 2 5 -o @SCRATCH@/late)
lrabench_case(export.two_runs_without_o match COMMANDS lrabench-export STATUS 2 STDOUT ""
              STDERR "${refused}-o DIR[^\n]*\n" ARGS 2 2 3 2 5)
lrabench_case(export.o_into_a_regular_file match COMMANDS lrabench-export STATUS 2 STDOUT ""
              STDERR "${refused}a-file[^\n]*\n" ARGS -o @SCRATCH@/a-file 3 2 3 2 5)
lrabench_case(export.o_below_a_regular_file match COMMANDS lrabench-export STATUS 2 STDOUT ""
              STDERR "${refused}a-file[^\n]*\n" ARGS -o @SCRATCH@/a-file/sub 3 2 3 2 5)
lrabench_case(export.o_with_an_empty_name match COMMANDS lrabench-export STATUS 2 STDOUT ""
              STDERR "${refused}directory[^\n]*\n" ARGS -o @EMPTY@ 3 2 3 2 5)
lrabench_case(export.o_with_a_bad_value match COMMANDS lrabench-export STATUS 2 STDOUT ""
              STDERR "${refused}range is 0[^\n]*\n" ABSENT @SCRATCH@/never
              ARGS -o @SCRATCH@/never 3 2 3 2 0)
lrabench_case(export.o_dir_made_and_filled export_dir COMMANDS lrabench-export EXPECT 3 2
              ARGS -o @SCRATCH@/made/here 3 2 3 2 5)
lrabench_case(export.unwritable_output export_full COMMANDS lrabench-export ARGS 1 2 3 2 5)

# --- lrabench-export --format and --block: the kind of file and the blocks it holds ----------
lrabench_case(export.format_unknown match COMMANDS lrabench-export STATUS 2 STDOUT ""
              STDERR "{command}: --format must be smt2 or mps, not 'lp'\n" ABSENT @SCRATCH@/never
              ARGS -o @SCRATCH@/never --format lp 3 2 3 2 5)
foreach(row IN ITEMS
    "block_0|0|--block is 0, but it must lie between 1 and numBlocks \\(2\\)"
    "block_beyond_numBlocks|3|--block is 3, but it must lie between 1 and numBlocks \\(2\\)"
    "block_without_digits|x|--block must be a whole number, not 'x'"
    "block_signed|+1|--block must be a whole number, not '\\+1'"
    "block_beyond_32_bits|99999999999|--block must be a whole number, not '99999999999'")
  string(REPLACE "|" ";" row "${row}")
  list(POP_FRONT row name block message)
  lrabench_case(export.${name} match COMMANDS lrabench-export STATUS 2 STDOUT ""
                STDERR "{command}: ${message}\n" ABSENT @SCRATCH@/never
                ARGS -o @SCRATCH@/never --format mps --block ${block} 3 2 3 2 5)
endforeach()
lrabench_case(export.mps_dir_of_block_1 export_dir COMMANDS lrabench-export EXPECT 3 1
              ARGS -o @SCRATCH@/lps --format mps --block 1 3 2 3 2 5)
lrabench_case(export.mps_dir_whole export_dir COMMANDS lrabench-export EXPECT 2 3
              ARGS --format mps -o @SCRATCH@/lps 2 3 6 3 5)
lrabench_case(export.smt2_dir_of_block_2 export_dir COMMANDS lrabench-export EXPECT 2 2
              ARGS --block 2 -o @SCRATCH@/scripts 2 3 6 3 5)
lrabench_case(export.mps_to_standard_output match COMMANDS lrabench-export STATUS 0 STDERR ""
              STDOUT "\\* blocks 1-2 of 2, [^\n]*\nNAME lrabench\n.*\nENDATA\n"
              ARGS --format mps 1 2 3 2 5)

# --- --rule and --threads: lrabench-run, and --rule on the exact, inspect and certify commands --
# A bad value: status 2, one line, nothing generated. A rule given, or lrabench-run: one rule
# line after each run's statistics.
set(rule_commands lrabench-run,lrabench-exact,lrabench-inspect,lrabench-certify)
lrabench_case(rule.unknown match COMMANDS ${rule_commands} STATUS 2 STDOUT ""
              STDERR "{command}: --rule must be one of bland, greedy, steepest, dual, not 'dantzig'\n"
              ARGS --rule dantzig 1 2 3 2 5)
foreach(threads IN ITEMS 0 4097 x +2 @EMPTY@)
  lrabench_case(rule.threads_${threads} match COMMANDS lrabench-run STATUS 2 STDOUT ""
                STDERR "{command}: --threads must be a whole number from 1 to 4096, not '[^']*'\n"
                ARGS --threads ${threads} 1 2 3 2 5)
endforeach()
lrabench_case(rule.threads_only_on_run match COMMANDS lrabench-exact STATUS 2 STDOUT ""
              STDERR "{command}: unknown option --threads\n" ARGS --threads 2 1 2 3 2 5)
set(rule_line "RULE greedy: float [0-9]+ pivots by the rule and 0 by bland after 0 switches, exact [0-9]+ pivots by the rule and 0 by bland after 0 switches\n")
lrabench_case(rule.line_after_every_run match COMMANDS lrabench-run STATUS 0
              STDOUT "((true|false)\n){6}" STDERR "(${stats}${rule_line}){3}"
              ARGS --rule bland --threads 1 --rule greedy 3 4 8 2 10)
lrabench_case(rule.line_of_exact match COMMANDS lrabench-exact STATUS 0
              STDOUT "((true|false)\n){6}" STDERR "(${stats}${rule_line}){3}"
              ARGS --rule greedy 3 4 8 2 10)
# An option after the five arguments, its value after '=': the rule of every rule command.
lrabench_case(rule.after_the_five_arguments match COMMANDS ${rule_commands} STATUS 0
              STDERR "${stats}${rule_line}(certified: [^\n]*\n)?" ARGS 1 2 3 2 5 --rule=greedy)
lrabench_case(rule.default_of_run match COMMANDS lrabench-run STATUS 0 STDOUT "true\n"
              STDERR "${stats}RULE bland: float [0-9]+ pivots by the rule and 0 by bland after 0 switches, [^\n]*\n"
              ARGS 1 3 6 1 10)

# --- Faults: a run that cannot finish its job says so -----------------------------------------
# One line on standard error, the status of the row, nothing written or half-written in the
# scratch directory (tests/commands/faults.py makes each fault). Two threads, so that an
# allocation can fail on either. A ';' of a line is matched by '.', since CMake would cut
# the pattern there.
function(fault name fault status stderr)
  lrabench_case(fault.${name} fault THREADS 2 FAULT ${fault} STATUS ${status}
                STDERR "${stderr}\n" ${ARGN})
endfunction()
set(oom "{command}: out of memory: the problem is too large for this machine")
set(lost "{command}: cannot write to standard output: ")
set(cannot_use "lrabench-export: cannot use directory '[^']*': ")
# Memory: GMP's allocations fail mid-run (the address space is shut after the first result
# line); a limit below the estimated peak refuses the run before anything starts. The run
# must outlast the shutting and still need memory afterwards: at 40 x 80 the exact engine's
# later blocks can finish first, or within the memory already held, and at 80 x 160 they can on a
# busy machine; 160 x 320 runs for seconds after its first line. Whether the later blocks of
# one run need more than the process holds after its first line depends on how the allocator
# placed what the first block freed; a second run has to build its solver again and pass the
# first check's peak again, which lies above that, so it fails at the latest there (after
# the statistics of the first run, when that one finished).
set(first_run_stats "((FLOAT|EXACT) SIMPLEX: [^\n]*\n|Times: [^\n]*\n)*")
fault(alloc_fails_mid_run shut-memory 1 "${first_run_stats}${oom}" COMMANDS lrabench,lrabench-exact
      STDOUT "((true|false)\n)*" ARGS 2 160 320 10 100)
# The dumps may stop anywhere, mid-line too: any text (a nested pattern would backtrack
# without end over megabytes of a cut dump).
fault(alloc_fails_mid_run_inspect shut-memory 1 "${oom}" COMMANDS lrabench-inspect
      STDOUT ".*" ARGS 1 40 80 10 100)
fault(limit_below_the_estimate ulimit-v 2
      "{command}: a problem of 0 variables and 9000 constraints needs up to about 22\\.9 GiB of memory, but only [0-9.]+ GiB is free \\(limit: ulimit -v \\(RLIMIT_AS\\), less the stack and malloc arena of 1 further thread\\). [^\n]*"
      COMMANDS all STDOUT "" ARGS 1 0 9000 9000 5)
fault(data_limit_below_the_estimate ulimit-d 2
      "lrabench: [^\n]* but only [0-9.]+ GiB is free \\(limit: ulimit -d \\(RLIMIT_DATA\\)\\)[^\n]*"
      STDOUT "" ARGS 1 0 9000 9000 5)
fault(limit_below_the_peak ulimit-v 2
      "lrabench: [^\n]* needs up to about 4\\.35 GiB [^\n]* 1\\.25 times the 1\\.97 GiB [^\n]*"
      STDOUT "" ARGS 1 1000 2000 1 5)
# Standard output closed or full: the results are lost, so the run has failed.
fault(stdout_closed stdout-closed 1 "${lost}Bad file descriptor" COMMANDS all
      ARGS 1 5 10 2 10)
fault(stdout_full stdout-full 1 "${lost}No space left on device" COMMANDS all ARGS 1 5 10 2 10)
fault(stdout_closed_many_runs stdout-closed 1 "${lost}Bad file descriptor"
      COMMANDS lrabench,lrabench-exact,lrabench-inspect,lrabench-certify ARGS 3 5 10 2 10)
# A reader that stops early ends the writer by SIGPIPE, as for any Unix command.
lrabench_case(fault.reader_stops_early fault COMMANDS lrabench-inspect FAULT head-1 STATUS -13
              ARGS 3 20 40 4 100)
# lrabench-export -o DIR: never over or beside an earlier export, never through a symbolic
# link; the first script that cannot be written ends the command.
fault(export_dir_holds_a_script dir-with-script 2
      "${cannot_use}it already holds run-0001\\.smt2 of an earlier export. give an empty or new directory"
      COMMANDS lrabench-export ARGS -o @SCRATCH@/out 3 2 3 2 5)
fault(export_dir_holds_an_mps_file dir-with-mps 2
      "${cannot_use}it already holds run-0007\\.mps of an earlier export. [^\n]*"
      COMMANDS lrabench-export ARGS -o @SCRATCH@/out 3 2 3 2 5)
fault(export_script_name_is_a_link dir-with-link 2 "${cannot_use}it already holds run-0001\\.smt2 [^\n]*"
      COMMANDS lrabench-export ARGS -o @SCRATCH@/out 1 2 3 2 5)
fault(export_dir_read_only dir-read-only 1
      "lrabench-export: cannot write [^\n]*/run-000001\\.smt2: (Read-only file system|Permission denied)"
      COMMANDS lrabench-export STDOUT "" ARGS -o @SCRATCH@/out 100000 30 60 10 100)
fault(export_to_a_file_slash none 2 "${cannot_use}'[^']*a-file' is not a directory"
      COMMANDS lrabench-export STDOUT "" ARGS -o @SCRATCH@/a-file/ 1 2 3 2 5)
fault(export_to_a_dangling_link dangling-link 2
      "${cannot_use}it is a symbolic link to '[^']*nowhere', which does not exist"
      COMMANDS lrabench-export STDOUT "" ARGS -o @SCRATCH@/out/gone 1 2 3 2 5)
# An over-long number is named by its first 20 digits and its length, not echoed whole.
string(REPEAT 9 131071 long_number)
fault(number_of_131071_digits none 2
      "{command}: numVars is 9{20}\\.\\.\\. \\(131071 digits\\), but it must lie between 0 and 4294967295"
      COMMANDS all STDOUT "" ARGS 1 ${long_number} 3 2 5)

# --- The examples of every Markdown page print what the page shows ---------------------------
lrabench_case(run.readme_examples readme ARGS ${PROJECT_SOURCE_DIR})

# --- lrabench-solve: the table of bad input, each case with its status and its one line ---
add_test(NAME input.solve_bad_input
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/commands/solve_bad_input.py
          ${PROJECT_BINARY_DIR})
set_tests_properties(input.solve_bad_input PROPERTIES TIMEOUT 300 LABELS commands)
add_test(NAME input.solve_pipe
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/commands/solve_pipe.py
          ${PROJECT_BINARY_DIR})
set_tests_properties(input.solve_pipe PROPERTIES TIMEOUT 300 LABELS commands)
# Its answers to formulas in normal form, the standard's commands, standard input and --model,
# against z3's where both print alike.
add_test(NAME input.solve_answers
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/commands/solve_answers.py
          ${PROJECT_BINARY_DIR})
set_tests_properties(input.solve_answers PROPERTIES TIMEOUT 300 LABELS commands)
# FLINT's library is opened only for a dense LU: not for sparse models, and for a dense random
# problem, which is still answered.
add_test(NAME input.flint_loading
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/commands/flint_loading.py
          ${PROJECT_BINARY_DIR})
set_tests_properties(input.flint_loading PROPERTIES TIMEOUT 300 LABELS commands)
# Progress on standard error when it is a terminal (a pseudo-terminal here): drawn in place,
# wiped before every answer, and the rest byte for byte what a pipe receives.
add_test(NAME input.progress_on_a_terminal
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/commands/progress_terminal.py
          ${PROJECT_BINARY_DIR})
set_tests_properties(input.progress_on_a_terminal PROPERTIES TIMEOUT 300 LABELS commands)
