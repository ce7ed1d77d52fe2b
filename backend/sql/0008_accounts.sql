-- Account creation, password reset and deletion for the gateway's functions
-- (called as service_role with the caller's id). Errors: 42501 caller not
-- staff, 22023 invalid input, 23505 duplicate Library ID, P0002 unknown
-- target, P0001 refused by a rule; the messages are fixed sentences.

CREATE OR REPLACE FUNCTION app_private.require_staff_id(p_caller uuid) RETURNS public.profiles
LANGUAGE plpgsql STABLE SET search_path = public, app_private, pg_temp
AS $$
DECLARE p public.profiles;
BEGIN
  SELECT * INTO p FROM public.profiles WHERE id = p_caller;
  IF NOT FOUND OR NOT p.is_active OR p.requires_password_change OR p.role <> 'ADMIN' THEN
    PERFORM app_private.fail('Unauthorized: Administrator privileges are required.', '42501');
  END IF;
  RETURN p;
END
$$;

-- The profile an account action works on, locked; P0002 when there is none.
CREATE OR REPLACE FUNCTION app_private.lock_target_profile(p_target uuid) RETURNS public.profiles
LANGUAGE plpgsql VOLATILE SET search_path = public, app_private, pg_temp
AS $$
DECLARE p public.profiles;
BEGIN
  SELECT * INTO p FROM public.profiles WHERE id = p_target FOR UPDATE;
  IF NOT FOUND THEN
    PERFORM app_private.fail('Target user profile not found.', 'P0002');
  END IF;
  RETURN p;
END
$$;

-- Creates the sign-in user and the profile; no caller check (see create_account).
CREATE OR REPLACE FUNCTION app_private.insert_account(p_library_id text, p_full_name text, p_role text,
    p_department text, p_batch_year text, p_password text, p_mail_domain text) RETURNS public.profiles
LANGUAGE plpgsql VOLATILE SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_id text := lower(trim(coalesce(p_library_id, '')));
  v_name text := trim(coalesce(p_full_name, ''));
  v_email text;
  v_user uuid;
  v_prefix text;
  p public.profiles;
BEGIN
  IF v_id !~ '^[a-z0-9][a-z0-9_-]{1,31}$' THEN
    PERFORM app_private.fail('Library ID may contain only letters, digits, hyphens and underscores (2 to 32 characters).', '22023');
  END IF;
  IF v_id ~ '^[0-9]+lib[0-9]+$' AND v_id !~ '^[0-9]{4}lib' THEN
    PERFORM app_private.fail('Library ID year must have four digits.', '22023');
  END IF;
  IF v_name = '' THEN
    PERFORM app_private.fail('Full name is required.', '22023');
  END IF;
  IF p_role IS NULL OR p_role NOT IN ('ADMIN','STUDENT','FACULTY') THEN
    PERFORM app_private.fail('Role must be STUDENT or FACULTY.', '22023');
  END IF;
  IF p_password IS NULL OR length(p_password) < 8 OR octet_length(p_password) > 72 THEN
    PERFORM app_private.fail('Initial password must be 8 to 72 characters long.', '22023');
  END IF;
  -- serialise creations of one ID so the duplicate answer is the friendly one
  PERFORM pg_advisory_xact_lock(hashtextextended('pagora.library_id:' || v_id, 0));
  v_email := v_id || '@' || lower(trim(coalesce(nullif(p_mail_domain, ''), 'library.pagora.test')));
  IF EXISTS (SELECT 1 FROM public.profiles WHERE library_id = v_id)
     OR EXISTS (SELECT 1 FROM auth.users WHERE email = v_email) THEN
    PERFORM app_private.fail(format('Library ID "%s" is already registered.', v_id), '23505');
  END IF;
  v_user := auth.create_user(v_email, p_password, '{"requires_password_change":true}'::jsonb,
                             '{"provider":"email","providers":["email"]}'::jsonb, true);
  INSERT INTO public.profiles (id, library_id, full_name, role, department, batch_year, is_active,
                               requires_password_change, email)
  VALUES (v_user, v_id, v_name, p_role, nullif(trim(p_department), ''), nullif(trim(p_batch_year), ''), true,
          true, v_email)
  RETURNING * INTO p;
  v_prefix := app_private.library_id_prefix(v_id);
  IF v_prefix IS NOT NULL THEN
    INSERT INTO app_private.library_id_high_water AS h (prefix, last_number)
    VALUES (v_prefix, substr(v_id, length(v_prefix) + 1)::numeric::int)
    ON CONFLICT (prefix) DO UPDATE SET last_number = greatest(h.last_number, EXCLUDED.last_number);
  END IF;
  RETURN p;
END
$$;

CREATE OR REPLACE FUNCTION app_private.create_account(p_caller uuid, p_library_id text, p_full_name text,
    p_role text, p_department text, p_batch_year text, p_password text, p_mail_domain text) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  p public.profiles;
BEGIN
  PERFORM app_private.require_staff_id(p_caller);
  IF p_role IS NULL OR p_role NOT IN ('STUDENT','FACULTY') THEN
    PERFORM app_private.fail('Role must be STUDENT or FACULTY.', '22023');
  END IF;
  p := app_private.insert_account(p_library_id, p_full_name, p_role, p_department, p_batch_year,
                                  p_password, p_mail_domain);
  PERFORM app_private.audit_as(p_caller, 'REGISTER_USER', 'USER_PROFILE', p.id::text,
    jsonb_build_object('role', p.role, 'full_name', p.full_name, 'library_id', p.library_id));
  RETURN to_jsonb(p);
END
$$;

CREATE OR REPLACE FUNCTION app_private.reset_account_password(p_caller uuid, p_target uuid, p_password text)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  p public.profiles;
BEGIN
  PERFORM app_private.require_staff_id(p_caller);
  p := app_private.lock_target_profile(p_target);
  IF p.id = p_caller THEN
    PERFORM app_private.fail('Use Change Password to change your own password.');
  END IF;
  PERFORM auth.set_password(p.id, p_password, true);
  UPDATE public.profiles SET requires_password_change = true WHERE id = p.id;
  UPDATE auth.users SET user_metadata = user_metadata || '{"requires_password_change":true}' WHERE id = p.id;
  PERFORM auth.revoke_user_sessions(p.id);
  PERFORM app_private.audit_as(p_caller, 'PASSWORD_CHANGED', 'USER_PROFILE', p.library_id,
    jsonb_build_object('user_id', p.id, 'role', p.role, 'context', 'ADMIN_RESET',
                       'full_name', p.full_name, 'library_id', p.library_id));
  RETURN jsonb_build_object('message', 'Password reset. The account must choose a new password at its next sign-in.');
END
$$;

CREATE OR REPLACE FUNCTION app_private.delete_account(p_caller uuid, p_target uuid) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  p public.profiles;
  v_check jsonb;
BEGIN
  PERFORM app_private.require_staff_id(p_caller);
  PERFORM app_private.lock_circulation();
  -- the row, then the administrators' lock: the order an UPDATE or DELETE of
  -- a profile takes them in (row, then its guard trigger)
  p := app_private.lock_target_profile(p_target);
  PERFORM pg_advisory_xact_lock(hashtextextended('pagora.active_admins', 0));
  v_check := app_private.deletion_eligibility(p_caller, p_target);
  IF NOT (v_check ->> 'can_delete')::boolean THEN
    PERFORM app_private.fail(v_check ->> 'reason');
  END IF;
  DELETE FROM public.notification_preferences WHERE user_id = p.id;
  DELETE FROM public.device_tokens WHERE user_id = p.id;
  DELETE FROM public.notifications WHERE user_id = p.id;
  DELETE FROM public.profiles WHERE id = p.id;
  DELETE FROM auth.users WHERE id = p.id;
  PERFORM app_private.audit_as(p_caller, 'DELETE_USER', 'USER_PROFILE', p.id::text,
    jsonb_build_object('user_id', p.id, 'full_name', p.full_name, 'library_id', p.library_id,
                       'source', 'ACCOUNT_ACTION_FUNCTION'));
  RETURN jsonb_build_object('message', 'User account permanently deleted.');
END
$$;

REVOKE EXECUTE ON FUNCTION app_private.require_staff_id(uuid), app_private.lock_target_profile(uuid),
  app_private.insert_account(text, text, text, text, text, text, text),
  app_private.create_account(uuid, text, text, text, text, text, text, text),
  app_private.reset_account_password(uuid, uuid, text),
  app_private.delete_account(uuid, uuid) FROM PUBLIC;
GRANT USAGE ON SCHEMA app_private TO service_role;
GRANT EXECUTE ON FUNCTION app_private.create_account(uuid, text, text, text, text, text, text, text),
  app_private.reset_account_password(uuid, uuid, text),
  app_private.delete_account(uuid, uuid) TO service_role;
