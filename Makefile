# The two commands a newcomer needs: `make run` plays, `make test` tests.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build/release
TEST_DIR := build/asan

.PHONY: setup build run test references package bench fuzz soak wins study study-docs faults format format-check tidy clean

setup:
	@bash tools/setup.sh

build: setup
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DMERIWEN_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target meriwen

# The display is looked for before anything is built, so a machine without one is told at once.
run:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: run the game headless instead with: $(RELEASE_DIR)/meriwen --headless --script FILE"; \
	  exit 1; \
	fi
	@$(MAKE) --no-print-directory build
	@$(RELEASE_DIR)/meriwen $(ARGS)

test: setup
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DMERIWEN_SANITIZE=ON -DMERIWEN_WERROR=ON -DMERIWEN_BENCH=OFF >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

# The reference renders (tests/references/) recorded again from what the game draws now: for a
# change of look that is meant. Look at the pictures before committing them.
references: setup
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DMERIWEN_SANITIZE=ON -DMERIWEN_WERROR=ON -DMERIWEN_BENCH=OFF >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS) --target meriwen_tests
	@cd $(TEST_DIR) && MERIWEN_REFERENCE_RECORD=1 ./meriwen_tests --gtest_filter='Renders/Reference.*' --gtest_brief=1

bench: setup
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target meriwen_bench
	@$(RELEASE_DIR)/meriwen_bench

# Every fuzz target with libFuzzer (clang) side by side, FUZZ_SECONDS each (findings in
# build/fuzz/findings/).
FUZZ_SECONDS ?= 120
fuzz: setup
	@bash tools/setup.sh fuzz
	@CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERIWEN_FUZZ=ON \
	  -DMERIWEN_TESTS=OFF -DMERIWEN_BENCH=OFF -DMERIWEN_WERROR=OFF >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target meriwen_fuzzers
	@bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

# The long soak: SOAK_MOVES real moves over every level and mode on every core (a progress line
# shows how far it got); reproductions of anything it finds go to build/soak/.
SOAK_MOVES ?= 1000000
soak: setup
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target meriwen_soak_run
	@$(RELEASE_DIR)/meriwen_soak --moves $(SOAK_MOVES) --out build/soak $(SOAK_ARGS)

# The bot's wins table: every level in every mode played through the real game, WINS_JOBS games
# at a time; the table (wins.txt, wins.json) and every game's script go to build/wins/.
WINS_JOBS ?= 8
wins: setup
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target meriwen_bot_run meriwen
	@$(RELEASE_DIR)/meriwen_bot --jobs $(WINS_JOBS) --out build/wins $(WINS_ARGS)

# The Debian package (build/package/meriwen_VERSION_ARCH.deb), built with the distribution's
# hardening flags, then checked: lintian, the desktop entry, the AppStream metadata, and a game
# played from the package's files.
package: setup
	@cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DMERIWEN_TESTS=OFF -DMERIWEN_BENCH=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build build/package -j $(JOBS) --target meriwen meriwen_docs
	@cd build/package && cpack -G DEB >/dev/null
	@bash packaging/check.sh build/package

# A difficulty study: STUDY_GAMES games of every level in every mode for each bot on the rules
# alone, on STUDY_JOBS cores, a share checked in the real game; the table, the pages, replays
# and the plots go to build/study/.
STUDY_JOBS ?= 6
STUDY_GAMES ?= 100
study: setup
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target meriwen_sim
	@$(RELEASE_DIR)/meriwen_sim --jobs $(STUDY_JOBS) --games $(STUDY_GAMES) --out build/study $(STUDY_ARGS)
	@bash tools/sim/plot.sh build/study

# The study of the shipped catalogue kept in docs/study/ (its table, pages, band and plots), and
# the tuning proposal beside it in docs/study/proposal/ (its catalogue, what the tune chose, and
# the study of the proposal by random and greedy), made again from the same master seed: 40 games
# of every level in every mode for each bot, 40 greedy games of each level and mode for each
# factor tried.
STUDY_DOCS_FILES := study.csv pages.txt band.txt settings.json difficulty.png bots.png
study-docs: setup
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target meriwen_sim
	@$(RELEASE_DIR)/meriwen_sim --jobs $(STUDY_JOBS) --games 40 --seed 1 --out build/study-docs
	@bash tools/sim/plot.sh build/study-docs
	@$(RELEASE_DIR)/meriwen_sim tune --jobs $(STUDY_JOBS) --games 40 --seed 1 --out build/study-docs/tune
	@$(RELEASE_DIR)/meriwen_sim --jobs $(STUDY_JOBS) --games 40 --seed 1 --bots random,greedy \
	  --catalogue build/study-docs/tune/catalogue.json --out build/study-docs/proposal
	@bash tools/sim/plot.sh build/study-docs/proposal
	@mkdir -p docs/study/proposal
	@cd build/study-docs && cp $(STUDY_DOCS_FILES) spread.png ../../docs/study/
	@cd build/study-docs/proposal && cp $(STUDY_DOCS_FILES) ../../../docs/study/proposal/
	@cp build/study-docs/tune/catalogue.json build/study-docs/tune/tune.txt docs/study/proposal/

# The reliability run: hostile servers on 127.0.0.1, kill -9 at every step of a save, read-only
# and full folders (real mounts as root), leftovers, the driver's old traps; FAULTS_REPEAT times
# each, then one table (cases, failures, skipped with why, peak memory, longest case).
FAULTS_REPEAT ?= 5
faults: setup
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DMERIWEN_SANITIZE=ON -DMERIWEN_WERROR=ON -DMERIWEN_BENCH=OFF >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS) --target meriwen_tests
	@python3 tools/faults/faults.py --binary $(TEST_DIR)/meriwen_tests --repeat $(FAULTS_REPEAT)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails on any file out of clang-format's layout (`make format` puts it right).
format-check: setup
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# clang-tidy with the checks of .clang-tidy over the game, the platform and the tools, on the
# test build's compile database; TIDY=all takes the tests and the fuzz targets too.
tidy: setup
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DMERIWEN_SANITIZE=ON -DMERIWEN_WERROR=ON -DMERIWEN_BENCH=OFF >/dev/null
	@bash tools/tidy.sh $(TEST_DIR) $(JOBS) $(TIDY)

clean:
	@rm -rf build
