# Vexo — the two commands a new user needs are `make play` and `make test`.
# Both install the missing Debian packages first (tools/install-deps.sh).

JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_DIR   ?= build
TEST_DIR    ?= build-asan
BENCH_DIR   ?= build-release
BENCH_RUNS  ?= 5
BENCH_ONLY  ?=
GENERATOR   := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
WERROR      := $(if $(filter true 1 yes,$(CI)),ON,OFF)

.PHONY: deps build play test test-all bench fuzz validate minimaps clean

deps:
	@bash tools/install-deps.sh
	@# Commit subjects of 72 characters or fewer (tools/git-hooks/commit-msg).
	@if [ -e .git ] && command -v git >/dev/null; then git config core.hooksPath tools/git-hooks; fi

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXO_WERROR=$(WERROR) -DVEXO_TESTS=OFF

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target vexo -j $(JOBS)

play: build
	./$(BUILD_DIR)/app/vexo $(ARGS)

validate: build
	./$(BUILD_DIR)/app/vexo --validate-assets

# The stage select's pictures: every catalogue stage rendered from above
# (under Xvfb when there is no display), and the catalogue pointed at them.
minimaps: build
	python3 tools/minimaps.py ./$(BUILD_DIR)/app/vexo

$(TEST_DIR)/CMakeCache.txt:
	cmake -S . -B $(TEST_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DVEXO_SANITIZE=ON -DVEXO_WERROR=$(WERROR) -DVEXO_TESTS=ON

# The whole suite runs in the AddressSanitizer + UBSan build, each test once.
# Only a test played in a real window (CTest label "window": real X input on
# real time, where a starved machine can make a step miss its moment) that
# fails runs once more; a pass then is listed as FLAKY in the summary.
# Every shop car on every stage (CTest label "allcars": seven autopilot laps
# a stage, twice over) is `make test-all`'s; `make test` drives the starting
# car on every stage.
test: deps $(TEST_DIR)/CMakeCache.txt
	cmake --build $(TEST_DIR) -j $(JOBS)
	CTEST_ARGS="-LE allcars" bash tools/run-tests.sh $(TEST_DIR) $(JOBS)

test-all: deps $(TEST_DIR)/CMakeCache.txt
	cmake --build $(TEST_DIR) -j $(JOBS)
	bash tools/run-tests.sh $(TEST_DIR) $(JOBS)

$(BENCH_DIR)/CMakeCache.txt:
	cmake -S . -B $(BENCH_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DVEXO_BENCH=ON -DVEXO_TESTS=OFF

bench: deps $(BENCH_DIR)/CMakeCache.txt
	cmake --build $(BENCH_DIR) -j $(JOBS)
	BENCH_RUNS=$(BENCH_RUNS) BENCH_ONLY=$(BENCH_ONLY) bash tools/run-benchmarks.sh $(BENCH_DIR) $(BUILD_DIR)/bench.json
	$(MAKE) fuzz

# Every fuzz target for FUZZ_SECONDS under libFuzzer: a clang build of its own
# (AddressSanitizer + UBSan, coverage-guided). The test suite runs the same
# targets for a few seconds under a seeded mutation loop. A failing input is
# left as $(FUZZ_DIR)/fuzz-crash-*; the corpus grows in $(FUZZ_DIR)/fuzz/corpus.
FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 120
FUZZ_SEED    ?= 7
$(FUZZ_DIR)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVEXO_SANITIZE=ON -DVEXO_TESTS=ON -DVEXO_LIBFUZZER=ON

fuzz: deps $(FUZZ_DIR)/CMakeCache.txt
	cmake --build $(FUZZ_DIR) --target fuzz_save_record fuzz_scene_file -j $(JOBS)
	for f in fuzz_save_record fuzz_scene_file; do \
	  ./$(FUZZ_DIR)/tests/fuzz/$$f -max_total_time=$(FUZZ_SECONDS) -seed=$(FUZZ_SEED) $$(cat $(FUZZ_DIR)/fuzz/$$f.args) || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(BENCH_DIR) $(FUZZ_DIR)
