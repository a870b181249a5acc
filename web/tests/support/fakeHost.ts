// A test double of the shell's bridge: records every call and answers through `answer`.
import type { HostEvent, QuilloraHost } from "../../src/data/hostBridge.d";

export type Answer = (command: string, args: Record<string, unknown>) => unknown;

export interface FakeHost {
  calls: Array<{ command: string; args: Record<string, unknown> }>;
  emit<T>(event: string, payload: T): void;
  listenerCount(event: string): number;
}

export function installFakeHost(answer: Answer = () => null): FakeHost {
  const calls: FakeHost["calls"] = [];
  let listeners: Array<{ event: string; handler: (event: HostEvent<unknown>) => void }> = [];
  const host: QuilloraHost = {
    async invoke<T>(command: string, args: Record<string, unknown> = {}) {
      calls.push({ command, args });
      return (await answer(command, args)) as T;
    },
    listen<T>(event: string, handler: (event: HostEvent<T>) => void) {
      const entry = { event, handler: handler as (event: HostEvent<unknown>) => void };
      listeners = [...listeners, entry];
      return () => {
        listeners = listeners.filter((other) => other !== entry);
      };
    },
    startDragging: async () => {},
  };
  window.quilloraHost = host;
  return {
    calls,
    emit: (event, payload) => listeners.filter((l) => l.event === event).forEach((l) => l.handler({ event, payload })),
    listenerCount: (event) => listeners.filter((l) => l.event === event).length,
  };
}

export function removeFakeHost(): void {
  delete window.quilloraHost;
}

// A promise whose settling the test decides.
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// Lets the chains of already-settled promises run on; works under fake timers too.
export async function flushPromises(): Promise<void> {
  for (let turn = 0; turn < 20; turn += 1) await Promise.resolve();
}
