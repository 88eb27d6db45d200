// Writes fsrs_fixture.tsv, the table memory_model_test checks our memory model against:
// histories of answers replayed through the npm package ts-fsrs 5.4.2 (FSRS-6 with its
// default weights, short-term on, fuzz off). Run only to make the table anew; neither the
// build nor the tests need node:
//   npm install --prefix /tmp/fsrs-oracle ts-fsrs@5.4.2
//   NODE_PATH=/tmp/fsrs-oracle/node_modules node tests/memory/make_fsrs_fixture.cjs > tests/memory/fsrs_fixture.tsv
// One line per answer: the history, its target retention, the whole days since the
// previous answer (empty for the first), the grade, then the state after it (stability,
// difficulty) and the interval in days it gives.
const { FSRSAlgorithm, generatorParameters } = require("ts-fsrs");

// A small fixed generator, so the table is the same on every run.
let seed = 20261213;
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
const pick = (items) => items[Math.floor(random() * items.length)];

const retentions = [0.7, 0.75, 0.8, 0.85, 0.9, 0.93, 0.95, 0.97];
// Gaps that matter: the same day, the next, ordinary spacing, long absences.
const gapKinds = [
  () => 0,
  () => 1,
  () => 1 + Math.floor(random() * 7),
  () => 1 + Math.floor(random() * 60),
  () => 100 + Math.floor(random() * 900),
  () => 1000 + Math.floor(random() * 9000),
];

function history(length, gaps, grades) {
  const answers = [];
  for (let i = 0; i < length; ++i) answers.push({ t: i === 0 ? null : gaps(i), g: grades(i) });
  return answers;
}

const histories = [];
// Every pair of first grade and same-day repeat grade.
for (const first of [1, 2, 3, 4])
  for (const again of [1, 2, 3, 4]) histories.push(history(4, () => 0, (i) => (i === 0 ? first : again)));
// One grade throughout at each spacing.
for (const grade of [1, 2, 3, 4])
  for (const gap of [0, 1, 3, 30, 400, 5000]) histories.push(history(8, () => gap, () => grade));
// Long runs of right answers, which push stability towards its ceiling.
for (let i = 0; i < 8; ++i) histories.push(history(40, () => 30 + Math.floor(random() * 400), () => pick([3, 3, 4])));
// Random histories of every kind.
while (histories.length < 320) {
  const length = 1 + Math.floor(random() * 25);
  histories.push(history(length, () => pick(gapKinds)(), () => pick([1, 1, 2, 3, 3, 3, 4])));
}

const lines = ["history\tretention\tt\tgrade\tstability\tdifficulty\tinterval"];
histories.forEach((answers, n) => {
  const retention = retentions[n % retentions.length];
  const f = new FSRSAlgorithm(
    generatorParameters({ request_retention: retention, enable_short_term: true, enable_fuzz: false }),
  );
  let state = null;
  for (const { t, g } of answers) {
    state = f.next_state(state, t ?? 0, g);
    const interval = f.next_interval(state.stability, t ?? 0);
    lines.push([n, retention, t ?? "", g, state.stability, state.difficulty, interval].join("\t"));
  }
});
process.stdout.write(lines.join("\n") + "\n");
