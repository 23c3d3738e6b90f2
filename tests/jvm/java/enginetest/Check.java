package enginetest;

import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/** Collects failed expectations; finish() reports them and sets the exit status. */
public final class Check {
    private static final List<String> failures = new ArrayList<>();
    private static int checks = 0;

    private Check() {}

    public static synchronized void equal(Object expected, Object actual, String what) {
        ++checks;
        if (!Objects.equals(expected, actual)) {
            failures.add(what + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }

    public static void isTrue(boolean condition, String what) {
        equal(true, condition, what);
    }

    public static synchronized void fail(String what) {
        ++checks;
        failures.add(what);
    }

    /** Runs one group of checks; an exception escaping it is a failure too. */
    public static void group(String name, ThrowingRunnable body) {
        System.out.println("-- " + name);
        try {
            body.run();
        } catch (Throwable t) {
            fail(name + ": threw " + t);
            t.printStackTrace(System.out);
        }
    }

    public interface ThrowingRunnable {
        void run() throws Exception;
    }

    public static synchronized void finish() {
        for (String f : failures) System.out.println("FAILED " + f);
        System.out.println(checks + " checks, " + failures.size() + " failed");
        System.out.flush();
        System.exit(failures.isEmpty() && checks > 0 ? 0 : 1);
    }
}
