// One place that puts the data layer back to its state at load, for tests.
const resets: Array<() => void> = [];

export function registerReset(reset: () => void): void {
  resets.push(reset);
}

export function resetDataStores(): void {
  for (const reset of resets) reset();
}
